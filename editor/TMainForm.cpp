/*
 * Shows one script line at a time in a shared set of controls and writes each edit straight back
 * to the document. Control signals end in StoreLine(), which gathers all controls into one record;
 * ShowLine() goes the other way and raises m_showing so that its own changes are not stored. When
 * lines are added, deleted or loaded, the document changes first, then syncLines() rebuilds tabs
 * and Delete entries, ShowLine() fills the controls, and CommandChange() shows the groups that fit
 * the command. That order matters because CommandChange() itself begins with a store.
 */
#include "TMainForm.h"

#include "EditorDialogs.h"
#include "TabControl.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>

namespace tovin::editor {

namespace {

// The document holds field texts as bytes in the local 8-bit encoding. This and bytes() must use
// the same encoding, or a line that is only shown and stored again would count as changed.
QString text(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string bytes(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    createControls();
    createMenus();
    // FormCreate() needs the controls and menus to exist, and runs before connectEvents() so that
    // filling in captions and starting values triggers no handler.
    FormCreate();
    connectEvents();
    // Fixed single border: minimise and close, no maximise; the client area keeps its size below
    // the menu bar.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    move(271, 178);
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
    // 1. German captions.
    grpCommand->setTitle(QStringLiteral("Befehl"));
    Command->addItems({QStringLiteral("Konstanter Ton"), QStringLiteral("Sweep"),
                       QStringLiteral("Verzögerung"), QStringLiteral("Pause"), QStringLiteral("Wiederholen"),
                       QStringLiteral("Ende")});
    FreqBox->setTitle(QStringLiteral("Konstant"));
    lblInitial->setText(QStringLiteral("Startfrequenz"));
    lblInitialHz->setText(QStringLiteral("Hz"));
    lblFinal->setText(QStringLiteral("Endfrequenz"));
    Label14->setText(QStringLiteral("Hz"));
    Logarithmic->setText(QStringLiteral("Logarithmisch"));
    PeriodBox->setTitle(QStringLiteral("Dauer"));
    lblSeconds->setText(QStringLiteral("s"));
    PulseBox->setTitle(QStringLiteral(" Pulsed Tones"));
    PulsedOn->setText(QStringLiteral("Pulsierendes Signal"));
    lblPulses->setText(QStringLiteral("Pulse"));
    lblPerSecond->setText(QStringLiteral("/s"));
    lblDutyCycle->setText(QStringLiteral("Einschaltdauer"));
    lblPercent->setText(QStringLiteral("%"));
    AmplitudeBox->setTitle(QStringLiteral("Pegel"));
    for (QLabel* l : findChildren<QLabel*>())
        l->adjustSize();
    // Check boxes keep their design width unless the text needs more.
    for (QCheckBox* c : {Logarithmic, PulsedOn})
        c->resize(std::max(c->width(), c->sizeHint().width()), c->height());
    File1->setTitle(QStringLiteral("&Datei"));
    NewScript1->setText(QStringLiteral("&Neues Skript"));
    OpenScript1->setText(QStringLiteral("Skript &öffnen"));
    AppendScript1->setText(QStringLiteral("Skript &anhängen"));
    SaveScript1->setText(QStringLiteral("Skript &speichern"));
    Exit1->setText(QStringLiteral("&Beenden"));
    Edit1->setTitle(QStringLiteral("&Bearbeiten"));
    Copy1->setText(QStringLiteral("&Kopieren"));
    Paste1->setText(QStringLiteral("&Einfügen"));
    AddLine1->setText(QStringLiteral("&Zeile hinzufügen"));
    DeleteLine1->setTitle(QStringLiteral("&Lösche..."));
    HelpMenu->setTitle(QStringLiteral("&Hilfe"));
    Help1->setText(QStringLiteral("&Hilfe"));
    nameControls();
    syncLines(); // the first tab, "Zeile  1"
    // 2. The file dialogs get their filter and file name when first made (fileDialog()).
    // 3. Caption and level.
    setWindowTitle(QStringLiteral("Tovin Generator Skripteditor"));
    Amplitude->setText(QStringLiteral("100"));
    // 4. The help file lies beside the program (Help1Click).
    // 5. Every element from the controls, the clipboard empty.
    Command->setCurrentIndex(5);
    m_doc.fillAll(controlsRecord());
    // 6. An End line shows the command group only.
    CommandChange();
}

void TMainForm::connectEvents() {
    for (QLineEdit* e : {fInit, fFinal, Duration, Pulses, DutyCycle}) {
        // Storing on every keystroke keeps the document current, so menu commands and closing find
        // the latest text without the field losing focus first.
        connect(e, &QLineEdit::textChanged, this, [this] { fInitExit(); });
        e->installEventFilter(this);
    }
    connect(Amplitude, &QLineEdit::textChanged, this, [this] { StoreLine(m_doc.selectedIndex()); });
    Amplitude->installEventFilter(this);
    // A mark set by code runs the click handlers too, as long as it changes.
    connect(Logarithmic, &QCheckBox::toggled, this, [this] { fInitExit(); });
    connect(PulsedOn, &QCheckBox::toggled, this, [this] { PulsedOnClick(); });
    Logarithmic->installEventFilter(this);
    PulsedOn->installEventFilter(this);
    // While ShowLine() fills the controls the command changes before the other fields do; its
    // callers run CommandChange() themselves once the whole line is in.
    connect(Command, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_showing)
            CommandChange();
    });
    // The slider stores nothing itself: it sets the level text, and that field's textChanged does
    // the storing.
    connect(barAmplitude, &QSlider::valueChanged, this, [this] { barAmplitudeChange(); });
    connect(TabControl1->tabBar(), &QTabBar::currentChanged, this, [this](int index) {
        if (m_syncingTabs)
            return;
        // The bar has already moved, but the document still has the old line selected. Storing
        // must come before select(), or the old line's controls would overwrite the newly chosen
        // line.
        TabControl1Changing();
        m_doc.select(index);
        TabControl1Change();
    });

    connect(NewScript1, &QAction::triggered, this, [this] { NewScript1Click(); });
    connect(OpenScript1, &QAction::triggered, this, [this] { OpenScript1Click(OpenScript1); });
    connect(AppendScript1, &QAction::triggered, this, [this] { OpenScript1Click(AppendScript1); });
    connect(SaveScript1, &QAction::triggered, this, [this] { SaveScript1Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(Edit1, &QMenu::aboutToShow, this, [this] { Edit1Click(); });
    connect(Copy1, &QAction::triggered, this, [this] { Copy1Click(); });
    connect(Paste1, &QAction::triggered, this, [this] { Paste1Click(); });
    connect(AddLine1, &QAction::triggered, this, [this] { AddLine1Click(); });
    connect(Help1, &QAction::triggered, this, [this] { Help1Click(); });
    // A second connection on the same signal. Qt calls slots in the order they were connected, so
    // the line is already stored when frequencyTyped() runs.
    connect(fInit, &QLineEdit::textChanged, this, [this] { frequencyTyped(fInit); });
    connect(fFinal, &QLineEdit::textChanged, this, [this] { frequencyTyped(fFinal); });
    connect(DeleteLine1, &QMenu::triggered, this, [this](QAction* entry) { DummyClick(entry); });
}

ScriptLineRecord TMainForm::controlsRecord() const {
    ScriptLineRecord r;
    r.Command = Command->currentIndex();
    r.InitFreq = bytes(fInit->text());
    r.FinalFreq = bytes(fFinal->text());
    r.Duration = bytes(Duration->text());
    r.Amplitude = bytes(Amplitude->text());
    r.Logarithmic = Logarithmic->isChecked();
    r.PulsedOn = PulsedOn->isChecked();
    r.Pulses = bytes(Pulses->text());
    r.DutyCycle = bytes(DutyCycle->text());
    return r;
}

void TMainForm::StoreLine(int i) {
    // With no line at all nothing is stored: the controls would otherwise write the clipboard.
    if (m_showing || (i < 0 && m_doc.lineCount() == 0))
        return;
    m_doc.StoreLine(i, controlsRecord());
}

void TMainForm::ShowLine(int i) {
    if (i < 0 && m_doc.lineCount() == 0)
        return;
    // A copy, so the values being shown do not depend on the document's record while the setters
    // below emit their signals.
    const ScriptLineRecord r = m_doc.ShowLine(i);
    // Each setter below can emit a change signal that leads to StoreLine(). Without this flag the
    // first one would write a mix of new and old fields into the selected line.
    m_showing = true;
    Command->setCurrentIndex(r.Command);
    fInit->setText(text(r.InitFreq));
    fFinal->setText(text(r.FinalFreq));
    Duration->setText(text(r.Duration));
    Amplitude->setText(text(r.Amplitude));
    Logarithmic->setChecked(r.Logarithmic);
    // If the mark changes, PulsedOnClick() still runs and enables or disables the two pulse
    // fields; only its store is suppressed.
    PulsedOn->setChecked(r.PulsedOn);
    Pulses->setText(text(r.Pulses));
    DutyCycle->setText(text(r.DutyCycle));
    m_showing = false;
    markFrequencies();
}

void TMainForm::CommandChange() {
    // Writes the controls to the selected line, so after a change of selection ShowLine() must
    // come first, or the new line receives the previous one's values.
    StoreLine(m_doc.selectedIndex());
    const bool anyLine = m_doc.lineCount() > 0;
    // -1 matches none of the tests below, so a script without lines hides every group.
    const int command = anyLine ? Command->currentIndex() : -1;
    grpCommand->setVisible(anyLine);
    if (command == 0 || command == 1) {
        const bool sweep = command == 1;
        for (QWidget* w : std::initializer_list<QWidget*>{lblFinal, fFinal, Label14, Logarithmic})
            w->setVisible(sweep);
        lblInitial->setText(sweep ? QStringLiteral("Startfrequenz") : QStringLiteral("Frequenz"));
        lblInitial->adjustSize();
    }
    FreqBox->setVisible(command == 0 || command == 1);
    // Commands 0 to 2 have a duration, while frequency, level and pulses belong to 0 and 1 only.
    // For 3 to 5 just the command group stays.
    PeriodBox->setVisible(command >= 0 && command <= 2);
    AmplitudeBox->setVisible(command == 0 || command == 1);
    PulseBox->setVisible(command == 0 || command == 1);
    if (command == 0 || command == 1)
        fInit->setAccessibleName(lblInitial->text());
}

void TMainForm::fInitExit() {
    StoreLine(m_doc.selectedIndex());
}

void TMainForm::PulsedOnClick() {
    Pulses->setEnabled(PulsedOn->isChecked());
    DutyCycle->setEnabled(PulsedOn->isChecked());
    StoreLine(m_doc.selectedIndex());
}

void TMainForm::barAmplitudeChange() {
    // The slider's value runs against the level: 30 gives "70", and 0 gives "100".
    Amplitude->setText(QString::number(100 - barAmplitude->value()));
}

void TMainForm::TabControl1Changing() {
    StoreLine(m_doc.selectedIndex());
}

void TMainForm::TabControl1Change() {
    ShowLine(m_doc.selectedIndex());
    CommandChange();
}

void TMainForm::syncLines() {
    // Adding, removing and selecting tabs emit currentChanged. The flag keeps that handler from
    // storing controls or moving the document's selection halfway through the update.
    m_syncingTabs = true;
    QTabBar* bar = TabControl1->tabBar();
    const std::vector<std::string>& captions = m_doc.tabCaptions();
    const int count = static_cast<int>(captions.size());
    while (bar->count() > count)
        bar->removeTab(bar->count() - 1);
    for (int i = 0; i < count; ++i) {
        const QString caption = QString::fromStdString(captions[static_cast<std::size_t>(i)]);
        if (i < bar->count())
            bar->setTabText(i, caption);
        else
            bar->addTab(caption);
    }
    bar->setCurrentIndex(m_doc.selectedIndex());
    m_syncingTabs = false;
    TabControl1->updateBar();
    markFrequencies();

    QStringList entries;
    for (const std::string& e : m_doc.deleteEntries())
        entries << QString::fromStdString(e);
    QStringList shown;
    for (QAction* a : DeleteLine1->actions())
        shown << a->text();
    // The menu is rebuilt only when its texts differ, because clear() deletes the actions the menu
    // owns.
    if (shown != entries) {
        DeleteLine1->clear();
        for (const QString& e : entries)
            DeleteLine1->addAction(e);
    }
    Edit1Click();
}

void TMainForm::AddLine1Click() {
    if (!m_doc.addLine())
        return;
    syncLines();
    ShowLine(m_doc.selectedIndex());
    CommandChange();
}

void TMainForm::DummyClick(QAction* sender) {
    // The caption is read before syncLines(), which can delete the action that sent the signal;
    // sender must not be used after that call.
    if (!sender || !m_doc.deleteLine(sender->text().toStdString()))
        return;
    syncLines();
    // If the last line went, the selection is -1: ShowLine() and StoreLine() then do nothing, and
    // CommandChange() hides the groups.
    TabControl1Change();
}

void TMainForm::Copy1Click() {
    if (m_doc.lineCount() == 0)
        return;
    // Index -1 puts the controls into the clipboard record; the refresh after it enables Paste.
    StoreLine(-1);
    Edit1Click();
}

void TMainForm::Paste1Click() {
    if (m_doc.lineCount() == 0 || !m_doc.pasteAvailable())
        return;
    // Fills the controls from the clipboard without changing the selection. The store at the start
    // of CommandChange() then writes them to the selected line, which completes the paste.
    ShowLine(-1);
    CommandChange();
}

void TMainForm::Edit1Click() {
    const bool anyLine = m_doc.lineCount() > 0;
    Paste1->setEnabled(anyLine && m_doc.pasteAvailable());
    Copy1->setEnabled(anyLine);
}

void TMainForm::Exit1Click() {
    close();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Ending with a changed script asks first; an unchanged one ends at once.
    if (m_doc.modified()) {
        switch (askAboutUnsavedChanges(this)) {
        case UnsavedChoice::Save:
            // A cancelled dialog and a failed write both return false, and the window stays open
            // with the script still marked as changed.
            if (!SaveScript1Click()) {
                event->ignore();
                return;
            }
            break;
        case UnsavedChoice::Discard:
            break;
        case UnsavedChoice::Cancel:
            event->ignore();
            return;
        }
    }
    event->accept();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusOut:
        // Only focus going to another control of this window counts as leaving the field.
        if (const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            watched != Amplitude && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Switching to another window or opening a menu does not reach this point, so the
            // frequency marks are not renewed while the user may still be typing.
            fInitExit();
            markFrequencies();
        }
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // The menus' shortcuts win over the edits' own Copy, Paste, Cut and Select All: Ctrl+C copies
        // the whole line even while the cursor is in a field. A disabled Paste leaves the field
        // untouched too.
        auto* key = static_cast<QKeyEvent*>(event);
        // A one-chord sequence from key and modifiers, comparable with the actions' shortcuts.
        const QKeySequence pressed(key->keyCombination());
        for (QAction* a :
             {NewScript1, OpenScript1, AppendScript1, SaveScript1, Exit1, Copy1, Paste1, AddLine1}) {
            if (a->shortcut() == pressed) {
                // Refusing the ShortcutOverride lets Qt go on to the menu shortcut, and returning
                // true keeps the field from handling the key itself.
                event->ignore();
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    // Focus events pass through here as well, so the field still does its own focus handling.
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::showError(const QString& text) {
    showErrorBox(this, text);
}

void TMainForm::showMessage(const QString& text) {
    showMessageBox(this, text);
}

} // namespace tovin::editor
