// The main window's controls: names, kinds, places, design texts, hints and ranges.
#include "TfrmGeneratorUi.h"

#include "LedShape.h"
#include "OutputChoices.h"
#include "ToneFields.h"
#include "UpDown.h"
#include "WaveFormList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>

namespace tovin {

namespace {

// Hands back the same pointer with its own type, so a control can be created, named and stored in
// one expression. The names do real work: the style sheet at the end of setupControls finds the
// pulse group by "#GroupBox3", so renaming that object would silently drop its title rule.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Places a label by its top left corner only. No layout manages these widgets, so adjustSize must
// give the label the size of its text in the font it has at that moment; a later font change needs
// another adjustSize.
QLabel* label(QWidget* parent, const char* name, int x, int y, const QString& text) {
    auto* l = named(new QLabel(text, parent), name);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// A tone field's design text, and the same as its up-down's position.
QString design(ToneText field) {
    return QString::fromLatin1(designText(field));
}
// Reads the number from the same text the edit starts with, so field and up-down cannot start
// apart. toInt gives 0 for a text that is not a whole number.
int position(ToneText field) {
    return design(field).toInt();
}

// The place is relative to the parent, not to the window. Without a hint the tooltip stays empty.
QLineEdit* edit(QWidget* parent, const char* name, QRect place, const QString& text,
                const QString& hint = {}) {
    auto* e = named(new QLineEdit(text, parent), name);
    e->setGeometry(place);
    e->setToolTip(hint);
    return e;
}

// The up-down becomes a sibling of its edit, so both places use the same coordinates and the edit
// must already have its parent. The pairs are laid out edge to edge: fEdit starts at 56 and is 61
// wide, so UpDown2 starts at 117. Moving or widening an edit means moving its up-down too.
UpDown* upDown(QLineEdit* associate, const char* name, QRect place, int min, int max, int step, int position,
               const QString& hint = {}) {
    auto* u = named(new UpDown(associate, min, max, step, position, associate->parentWidget()), name);
    u->setGeometry(place);
    u->setToolTip(hint);
    return u;
}

// Keeps the order of the choices, so an index in the combo box is also the index in the choice
// list.
QStringList texts(const OutputChoiceList& choices) {
    QStringList items;
    for (const std::string& text : choices.texts)
        items << QString::fromStdString(text);
    return items;
}

QComboBox* list(QWidget* parent, const char* name, QRect place, const QStringList& items,
                const QString& hint = {}) {
    auto* c = named(new QComboBox(parent), name);
    c->setGeometry(place);
    c->addItems(items);
    // Must follow addItems: a combo box that was empty selects its first item when items are
    // added.
    c->setCurrentIndex(-1); // the output lists have no selection at design
    c->setToolTip(hint);
    return c;
}

QPushButton* button(QWidget* parent, const char* name, QRect place, const QString& text,
                    const QString& hint = {}) {
    auto* b = named(new QPushButton(text, parent), name);
    b->setGeometry(place);
    b->setToolTip(hint);
    // A focused button answers Enter itself; elsewhere Enter goes to the default button.
    b->setAutoDefault(true);
    return b;
}

QCheckBox* check(QWidget* parent, const char* name, QRect place, const QString& text, bool checked,
                 const QString& hint = {}) {
    auto* c = named(new QCheckBox(text, parent), name);
    c->setGeometry(place);
    c->setChecked(checked);
    c->setToolTip(hint);
    return c;
}

// Controls inside a group are placed from the group's outer corner, frame and title included. Mem1
// at x 24 in GroupBox1 at x 16 therefore appears at x 40 of the client area.
QGroupBox* group(QWidget* parent, const char* name, QRect place, const QString& title,
                 const QString& hint = {}) {
    auto* g = named(new QGroupBox(title, parent), name);
    g->setGeometry(place);
    g->setToolTip(hint);
    return g;
}

// The page labels and fEdit use a black font one pixel taller than the window's.
void pageFont(QWidget* w) {
    // Changes only the pixel size of a copy of the current font; family and weight stay those
    // inherited from the window.
    QFont f = w->font();
    f.setPixelSize(12);
    w->setFont(f);
    // Black while usable; a disabled page still greys its labels with the rest of the page.
    QPalette p = w->palette();
    // The Disabled colour group is left out on purpose of the greying: setting the colour for all
    // groups at once would keep disabled labels black.
    p.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    w->setPalette(p);
}

} // namespace

// Meant to run once per object: a second call would build another set of controls and overwrite
// the pointers to the first.
void TfrmGeneratorUi::setupUi(QMainWindow* window) {
    setupControls(window);
    setupMenu(window);
}

// Builds from the outside in, as each control needs its parent: client area, groups, tab pages,
// then the fields. The order of creation matters twice more: later siblings lie above earlier
// ones, and Tab follows it, since no other tab order is set here.
void TfrmGeneratorUi::setupControls(QMainWindow* window) {
    QFont windowFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    windowFont.setPixelSize(11);
    // Set before any control exists, so that the children inherit it and label() measures their
    // texts in the right size.
    window->setFont(windowFont);

    clientArea = named(new QWidget(window), "clientArea");
    clientArea->setFixedSize(652, 630); // design height; creation fits it to GroupBox4
    window->setCentralWidget(clientArea);
    QWidget* c = clientArea;

    // The lamp lies under the button it frames; creation places it.
    LED = named(new LedShape(c), "LED");
    OnButton =
        button(c, "OnButton", {534, 32, 75, 24}, QStringLiteral("ON/OFF"), QStringLiteral("ON/OFF Switch"));
    OnButton->setCursor(Qt::PointingHandCursor);
    OnButton->setDefault(true);
    // At y 511 it is far under the bottom edge of GroupBox4, 87 + 266 = 353, to which the client
    // area is later fitted.
    btnFlash = button(c, "btnFlash", {376, 511, 60, 20}, QStringLiteral("btnFlash"));
    // It lies below the visible client area: Tab must not move the focus out of sight.
    btnFlash->setFocusPolicy(Qt::NoFocus);

    GroupBox1 = group(c, "GroupBox1", {16, 8, 445, 58}, QStringLiteral(" Presets "));
    GroupBox4 = group(c, "GroupBox4", {8, 87, 282, 266}, QStringLiteral(" Signal Parameters "));
    // 2 px wider than designed: the German title "Pulsierendes Signal" after the check box would
    // otherwise run into the frame in the font used here.
    GroupBox3 = group(c, "GroupBox3", {296, 88, 128, 127}, QStringLiteral("        Pulsed Signal"));
    // GroupBox3 ends at 296 + 128 = 424, so just 4 px remain before this group. Widening the pulse
    // group further means moving this one.
    GroupBox2 = group(c, "GroupBox2", {428, 88, 213, 257}, QStringLiteral("Output Settings"),
                      QStringLiteral("Settings for slow/fast computers."));
    // Sits on the top edge of the output group, above it.
    Button1 = button(c, "Button1", {530, 87, 18, 17}, QStringLiteral("?"));

    // Presets.
    const QString memHint = QStringLiteral("Recall Stored Sweep Settings (Right-click to Store)");
    Mem1 = button(GroupBox1, "Mem1", {24, 19, 90, 25}, QStringLiteral("Memory 1"), memHint);
    Mem2 = button(GroupBox1, "Mem2", {123, 19, 90, 25}, QStringLiteral("Memory 2"), memHint);
    Memory3 = button(GroupBox1, "Memory3", {226, 19, 90, 25}, QStringLiteral("Memory 3"), memHint);
    Memory4 = button(GroupBox1, "Memory4", {326, 19, 90, 25}, QStringLiteral("Memory 4"), memHint);
    // Each name field lies centred over its button: 5 px in from the button's left edge (24 gives
    // 29, 326 gives 331) and 80 px wide on a button of 90. These values must follow the buttons'
    // places above.
    const int memX[] = {29, 128, 231, 331};
    // Addresses of the member pointers, so the loop can fill the members themselves. The three
    // arrays are read with one index and must keep the same order.
    QLineEdit** memEdits[] = {&Mem1Edit, &Mem2Edit, &Mem3Edit, &Mem4Edit};
    const char* memNames[] = {"Mem1Edit", "Mem2Edit", "Mem3Edit", "Mem4Edit"};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = edit(GroupBox1, memNames[i], {memX[i], 24, 80, 14}, QString::fromLatin1(memNames[i]));
        e->setFrame(false);
        QPalette p = e->palette();
        // With no frame and the button's colour as its background, the field looks like part of
        // the button it covers.
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        e->setPalette(p);
        // An explicit hide is needed, as a child otherwise appears together with its window. The
        // field is disabled as well, so both states must be reversed before anyone can type in it.
        e->hide();
        e->setEnabled(false);
        *memEdits[i] = e;
    }

    // Tone settings.
    SignalType = named(new QTabWidget(GroupBox4), "SignalType");
    SignalType->setGeometry(7, 16, 260, 110);
    // Created without a parent; addTab takes ownership. The pages join the tab widget before their
    // labels are made, so the labels inherit the window's font.
    Constant = named(new QWidget, "Constant");
    Sweep = named(new QWidget, "Sweep");
    SignalType->addTab(Constant, QStringLiteral("Constant Frequency"));
    SignalType->addTab(Sweep, QStringLiteral("Frequency Sweep"));
    Sweep->setEnabled(false); // enabled at activation
    // Index 1 is the sweep page because it was added second; swapping the addTab calls would lock
    // the wrong tab.
    SignalType->setTabEnabled(1, false);

    const QString freqStepHint = QStringLiteral("Change the Frequency in 100Hz Steps");
    Label3 = label(Constant, "Label3", 57, 7, QStringLiteral("Frequency:"));
    fEdit = edit(Constant, "fEdit", {56, 24, 61, 24}, design(ToneText::fEdit),
                 QStringLiteral("Set the Signal Frequency here"));
    UpDown2 =
        upDown(fEdit, "UpDown2", {117, 24, 15, 24}, 1, 22050, 100, position(ToneText::fEdit), freqStepHint);
    Label4 = label(Constant, "Label4", 135, 28, QStringLiteral("Hz"));
    Label8 = label(Sweep, "Label8", 12, 5, QStringLiteral("Initial Frequency:"));
    fInit = edit(Sweep, "fInit", {13, 21, 49, 24}, design(ToneText::fInit),
                 QStringLiteral("Set the Sweep Start Frequency here"));
    // Both ends of the sweep get the same range and step as the constant frequency: 1 to 22050, by
    // 100.
    UpDown6 =
        upDown(fInit, "UpDown6", {62, 21, 16, 24}, 1, 22050, 100, position(ToneText::fInit), freqStepHint);
    Label10 = label(Sweep, "Label10", 80, 24, QStringLiteral("Hz"));
    Label13 = label(Sweep, "Label13", 126, 5, QStringLiteral("Final Frequency:"));
    fFinal = edit(Sweep, "fFinal", {126, 21, 49, 24}, design(ToneText::fFinal));
    UpDown7 =
        upDown(fFinal, "UpDown7", {175, 21, 16, 24}, 1, 22050, 100, position(ToneText::fFinal), freqStepHint);
    Label14 = label(Sweep, "Label14", 193, 24, QStringLiteral("Hz"));
    // 5 px wider than designed, for "Logarithmische Änderung" in the font used here.
    Logarithmic = check(Sweep, "Logarithmic", {12, 57, 162, 19}, QStringLiteral("Logarithmic Sweep"),
                        designChecked(ToneCheck::Logarithmic),
                        QStringLiteral("Increases the signal frequency logarithmically with time rather than "
                                       "linearly."));
    // The casts give the list one element type; a braced list of QLabel and QLineEdit pointers has
    // none that the loop could deduce.
    for (QWidget* w :
         {static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label8),
          static_cast<QWidget*>(Label10), static_cast<QWidget*>(Label13), static_cast<QWidget*>(Label14),
          static_cast<QWidget*>(fEdit)})
        pageFont(w);
    // label() measured these texts at 11 pixels, and pageFont has since made them 12, so without a
    // new fit they could be cut off. fEdit is left out because its size is fixed.
    for (QLabel* l : {Label3, Label4, Label8, Label10, Label13, Label14})
        l->adjustSize();

    lblWave = label(GroupBox4, "lblWave", 8, 132, QStringLiteral("Wave Form"));
    WaveForm = named(new WaveFormBox(GroupBox4), "WaveForm");
    WaveForm->setGeometry(8, 147, 121, 22);
    WaveForm->setToolTip(QStringLiteral("Choose the Waveform of the Signal here"));
    Label2 = label(GroupBox4, "Label2", 9, 178, QStringLiteral("Level"));
    Amplitude = edit(GroupBox4, "Amplitude", {8, 193, 47, 24}, design(ToneText::Amplitude),
                     QStringLiteral("Sets the output level of the generated Signal, 100 is maximum, 0 is "
                                    "minimum."));
    UpDown1 = upDown(Amplitude, "UpDown1", {55, 193, 16, 24}, 0, 100, 1, position(ToneText::Amplitude),
                     QStringLiteral("Change the Amplitude by 1dB"));
    Label16 = label(GroupBox4, "Label16", 86, 178, QStringLiteral("Period"));
    Duration = edit(GroupBox4, "Duration", {86, 193, 38, 24}, design(ToneText::Duration),
                    QStringLiteral("Tone Duration"));
    // The range starts at 1, so unlike the level and the pulse rate, a duration of zero is outside
    // it.
    UpDown5 = upDown(Duration, "UpDown5", {124, 193, 16, 24}, 1, 120, 1, position(ToneText::Duration),
                     QStringLiteral("Change the Tone Duration in 1 Second Steps"));
    Label9 = label(GroupBox4, "Label9", 142, 196, QStringLiteral("sec"));
    chkLoop = check(GroupBox4, "chkLoop", {176, 195, 91, 20}, QStringLiteral("Loop"),
                    designChecked(ToneCheck::chkLoop));
    chkPositiveOffset = check(GroupBox4, "chkPositiveOffset", {11, 226, 142, 15},
                              QStringLiteral("Positive offset"), designChecked(ToneCheck::chkPositiveOffset));

    // Pulse settings.
    PulsedOn = check(GroupBox3, "PulsedOn", {8, 1, 17, 14}, QString(), designChecked(ToneCheck::PulsedOn));
    Label5 = label(GroupBox3, "Label5", 11, 20, QStringLiteral("Pulses/sec"));
    Pulses = edit(GroupBox3, "Pulses", {11, 35, 37, 24}, design(ToneText::Pulses),
                  QStringLiteral("Set the pulses per second you want here. Zero equals no pulses, i.e. "
                                 "continuous signal."));
    // Zero belongs to the range here, since it stands for a continuous signal.
    PulsesUpDown = upDown(Pulses, "PulsesUpDown", {48, 35, 16, 24}, 0, 120, 1, position(ToneText::Pulses));
    Label1 = label(GroupBox3, "Label1", 68, 38, QStringLiteral("/s"));
    Label7 = label(GroupBox3, "Label7", 11, 70, QStringLiteral("Duty Cycle"));
    DutyCycle = edit(GroupBox3, "DutyCycle", {11, 89, 39, 24}, design(ToneText::DutyCycle),
                     QStringLiteral("The Duty Cycle is the ratio between signal and silence in a pulse."));
    // A step of 10 within 1 to 100, where the other percentage-like field, the level, moves by 1.
    DutyCycleUpDown =
        upDown(DutyCycle, "DutyCycleUpDown", {50, 89, 16, 24}, 1, 100, 10, position(ToneText::DutyCycle));
    Label6 = label(GroupBox3, "Label6", 70, 92, QStringLiteral("%"));
    // The fields and their up-downs are disabled as pairs, whatever state PulsedOn was given
    // above. PulsedOn itself stays usable, as it is not in the list.
    for (QWidget* w : {static_cast<QWidget*>(Pulses), static_cast<QWidget*>(DutyCycle),
                       static_cast<QWidget*>(PulsesUpDown), static_cast<QWidget*>(DutyCycleUpDown)})
        w->setEnabled(false);

    // Output settings.
    const QString bufferHint =
        QStringLiteral("Increase this value if you have problems getting a smooth tone "
                       "output. Decrease for faster parameter changes.");
    Label11 = label(GroupBox2, "Label11", 8, 21, QStringLiteral("Device (Sound Card)"));
    // Gets no items here, unlike the other output lists, so it is empty until the devices are
    // filled in.
    WaveDevice = list(GroupBox2, "WaveDevice", {8, 37, 173, 24}, {},
                      QStringLiteral("If you have more than one sound card, select your output device here"));
    lblBandwidth = label(GroupBox2, "lblBandwidth", 8, 64, QStringLiteral("Bandwidth [Hz]"));
    FSList = list(GroupBox2, "FSList", {8, 79, 109, 24}, texts(bandwidthList()),
                  QStringLiteral("Decrease this value if you have problems getting a smooth tone output. "
                                 "Decrease for better signal quality."));
    Label12 = label(GroupBox2, "Label12", 8, 107, QStringLiteral("Signal resolution [bit]"));
    // Has no hint of its own, so Qt passes the tooltip request up and the group's hint appears
    // instead.
    cboSoundQuality = list(GroupBox2, "cboSoundQuality", {8, 124, 69, 24}, texts(resolutionList()));
    Label15 = label(GroupBox2, "Label15", 8, 153, QStringLiteral("Buffer Size"));
    BufferSizeEdit = list(GroupBox2, "BufferSizeEdit", {8, 169, 84, 24}, texts(bufferSizeList()), bufferHint);
    Label17 = label(GroupBox2, "Label17", 8, 198, QStringLiteral("Signal Buffers"));
    Buffers = list(GroupBox2, "Buffers", {8, 215, 54, 24}, texts(bufferCountList()), bufferHint);
    Image1 = named(new QLabel(GroupBox2), "Image1");
    Image1->setGeometry(121, 192, 42, 40);
    // Stretches the picture to the label's 42 by 40 pixels without regard to its proportions.
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(QStringLiteral(":/tovinator.png")));

    // Group titles sit on the frame line, as the layout's places assume. The pulse group's title
    // starts after the check box that lies over its frame, so the box never covers the text.
    clientArea->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px;"
        " padding: 0px 1px; }"
        "QGroupBox#GroupBox3::title { left: 19px; padding: 0px; }"));

    // The lamp must stay behind the button, the "?" on top of the output group's frame.
    LED->lower();
    // Both are children of the client area and overlap: the button covers y 87 to 104, and the
    // group's top edge is at 88.
    Button1->raise();
    // The window need not be visible yet: Qt remembers the choice and gives the button the focus
    // once the window becomes active.
    OnButton->setFocus();
}

} // namespace tovin
