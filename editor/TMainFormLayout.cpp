// The editor window's controls and menus: names, places, fonts, hints and shortcuts.
#include "TMainForm.h"
#include "TabControl.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>

namespace tovin::editor {

namespace {

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QGroupBox* group(QWidget* parent, const char* name, QRect place) {
    auto* g = named(new QGroupBox(parent), name);
    g->setGeometry(place);
    return g;
}

QLabel* label(QWidget* parent, const char* name, QPoint place) {
    auto* l = named(new QLabel(parent), name);
    l->move(place);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, QRect place, const char* text, const char* hint = "") {
    auto* e = named(new QLineEdit(QString::fromLatin1(text), parent), name);
    e->setGeometry(place);
    e->setToolTip(QString::fromLatin1(hint));
    return e;
}

QCheckBox* check(QWidget* parent, const char* name, QRect place) {
    auto* c = named(new QCheckBox(parent), name);
    c->setGeometry(place);
    return c;
}

// The frequency labels use a font two pixels taller than the window's, in black.
void frequencyFont(QLabel* l) {
    QFont f = l->font();
    f.setPixelSize(12);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
}

QAction* item(QMenu* menu, const char* name, const QKeySequence& shortcut = {}) {
    auto* a = named(new QAction(menu), name);
    a->setShortcut(shortcut);
    // The shortcuts act whichever control has the focus (see eventFilter for the edits).
    a->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(a);
    return a;
}

} // namespace

void TMainForm::createControls() {
    QFont windowFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    windowFont.setPixelSize(10);
    setFont(windowFont);

    TabControl1 = named(new TabControl(this), "TabControl1");
    TabControl1->setFixedSize(379, 322);
    setCentralWidget(TabControl1);
    QWidget* page = TabControl1;

    grpCommand = group(page, "grpCommand", {8, 33, 194, 49});
    Command = named(new QComboBox(grpCommand), "Command");
    Command->setGeometry(10, 17, 175, 24);

    // "Startfrequenz" and "Endfrequenz" in the desktop font at 12 pixels are wider than the design's;
    // the final-frequency label moves 5 pixels right and the group grows by 4 so both show whole,
    // with a small gap between them.
    FreqBox = group(page, "FreqBox", {8, 84, 171, 83});
    lblInitial = label(FreqBox, "lblInitial", {8, 16});
    fInit = edit(FreqBox, "fInit", {8, 32, 57, 24}, "100", "Set the Sweep Start Frequency here");
    lblInitialHz = label(FreqBox, "lblInitialHz", {68, 36});
    lblFinal = label(FreqBox, "lblFinal", {93, 16});
    fFinal = edit(FreqBox, "fFinal", {87, 32, 54, 24}, "1000");
    Label14 = label(FreqBox, "Label14", {145, 36});
    for (QLabel* l : {lblInitial, lblInitialHz, lblFinal, Label14})
        frequencyFont(l);
    // Two pixels lower than designed, clear of the edits' lower border.
    Logarithmic = check(FreqBox, "Logarithmic", {9, 56, 92, 14});

    PeriodBox = group(page, "PeriodBox", {180, 84, 76, 84});
    Duration = edit(PeriodBox, "Duration", {14, 27, 36, 24}, "3", "Sweep Duration");
    lblSeconds = label(PeriodBox, "lblSeconds", {52, 29});

    PulseBox = group(page, "PulseBox", {96, 173, 268, 86});
    // The check box sits on the group's frame, beside its title. The design's 118 pixels do not hold
    // "Pulsierendes Signal" in the desktop font; it gets the width the text needs.
    PulsedOn = check(PulseBox, "PulsedOn", {99, 2, 118, 14});
    lblPulses = label(PulseBox, "lblPulses", {11, 20});
    Pulses = edit(PulseBox, "Pulses", {11, 35, 37, 24}, "0",
                  "Set the pulses per second you want here. Zero equals no pulses, i.e. continuous signal.");
    lblPerSecond = label(PulseBox, "lblPerSecond", {50, 38});
    lblDutyCycle = label(PulseBox, "lblDutyCycle", {69, 20});
    DutyCycle = edit(PulseBox, "DutyCycle", {69, 35, 37, 24}, "50",
                     "The Duty Cycle is the ratio between signal and silence in a pulse.");
    lblPercent = label(PulseBox, "lblPercent", {112, 38});
    Pulses->setEnabled(false);
    DutyCycle->setEnabled(false);

    AmplitudeBox = group(page, "AmplitudeBox", {8, 172, 82, 134});
    barAmplitude = named(new QSlider(Qt::Vertical, AmplitudeBox), "barAmplitude");
    barAmplitude->setGeometry(10, 16, 20, 90);
    barAmplitude->setRange(0, 100);
    barAmplitude->setTickInterval(10);
    barAmplitude->setTickPosition(QSlider::TicksRight);
    // Position 0 is at the top, as the level 100 is.
    barAmplitude->setInvertedAppearance(true);
    barAmplitude->setInvertedControls(true);
    Amplitude =
        edit(AmplitudeBox, "Amplitude", {7, 106, 28, 24}, "", "Sets the Amplitude of the generated Signal");
}

void TMainForm::createMenus() {
    MainMenu1 = named(new QMenuBar(this), "MainMenu1");
    // The menus use the desktop's menu font, not the window's.
    MainMenu1->setFont(QApplication::font(MainMenu1));
    setMenuBar(MainMenu1);

    File1 = named(new QMenu(MainMenu1), "File1");
    MainMenu1->addMenu(File1);
    NewScript1 = item(File1, "NewScript1", QKeySequence(Qt::CTRL | Qt::Key_N));
    File1->addSeparator();
    OpenScript1 = item(File1, "OpenScript1", QKeySequence(Qt::CTRL | Qt::Key_O));
    AppendScript1 = item(File1, "AppendScript1", QKeySequence(Qt::CTRL | Qt::Key_A));
    SaveScript1 = item(File1, "SaveScript1", QKeySequence(Qt::CTRL | Qt::Key_S));
    File1->addSeparator();
    Exit1 = item(File1, "Exit1", QKeySequence(Qt::CTRL | Qt::Key_X));
    // Ctrl+Q as well, as on the desktop; the menu keeps showing Ctrl+X.
    Exit1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});

    Edit1 = named(new QMenu(MainMenu1), "Edit1");
    MainMenu1->addMenu(Edit1);
    Copy1 = item(Edit1, "Copy1", QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1 = item(Edit1, "Paste1", QKeySequence(Qt::CTRL | Qt::Key_V));
    Edit1->addSeparator();
    AddLine1 = item(Edit1, "AddLine1", QKeySequence(Qt::Key_F3));
    DeleteLine1 = named(new QMenu(Edit1), "DeleteLine1");
    Edit1->addMenu(DeleteLine1);

    HelpMenu = named(new QMenu(MainMenu1), "HelpMenu");
    MainMenu1->addMenu(HelpMenu);
    Help1 = item(HelpMenu, "Help1", QKeySequence(Qt::Key_F1));
}

} // namespace tovin::editor
