// The presets bar, the stored settings and the tone settings files, bound to the main window.
#include "Catalogue.h"
#include "GeneratorCore.h"
#include "HelpSystem.h"
#include "PresetBank.h"
#include "SettingsStore.h"
#include "TfrmGenerator.h"
#include "ToneSettingsFile.h"
#include "WindowSettingsView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <cmath>

namespace tovin {

namespace {
constexpr const char* NameBoxSlotProperty = "presetSlot";
constexpr const char* MemoryButtonSlotProperty = "memoryButtonSlot";
constexpr int EnterKey = 13;
constexpr int EscapeKey = 27;
} // namespace

void TfrmGenerator::bindPresets() {
    QAction* stores[] = {m_ui.Store, m_ui.Store2, m_ui.Store3, m_ui.Store4};
    QAction* renames[] = {m_ui.Rename, m_ui.Rename1, m_ui.Rename2, m_ui.Rename3};
    for (int slot = 1; slot <= 4; ++slot) {
        connect(m_settingsView->memoryButton(slot), &QPushButton::clicked, this,
                [this, slot] { MemoryClick(slot); });
        connect(stores[slot - 1], &QAction::triggered, this, [this, slot] { StoreClick(slot); });
        connect(renames[slot - 1], &QAction::triggered, this, [this, slot] { RenameClick(slot); });
        QPushButton* button = m_settingsView->memoryButton(slot);
        button->setProperty(MemoryButtonSlotProperty, slot);
        // A click still takes the focus, but only the left button's (memoryButtonEvent): a right
        // click for the store menu leaves the field being edited as it is, unleft.
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
        QLineEdit* box = m_settingsView->nameBox(slot);
        box->setProperty(NameBoxSlotProperty, slot);
        box->installEventFilter(this);
    }
    connect(m_ui.SaveSweepSettingsAs1, &QAction::triggered, this, [this] { SaveSweepSettingsAs1Click(); });
    connect(m_ui.LoadSweepSettings1, &QAction::triggered, this, [this] { LoadSweepSettings1Click(); });
}

// The name boxes' key and exit handlers.
bool TfrmGenerator::nameBoxEvent(QObject* watched, QEvent* e) {
    const int slot = watched->property(NameBoxSlotProperty).toInt();
    if (!slot)
        return false;
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool escape = key == Qt::Key_Escape;
        MemEditKeyDown(slot, enter ? EnterKey : escape ? EscapeKey : key);
        // Enter and Escape are the box's own: neither reaches the window's default button or shortcuts.
        return enter || escape;
    }
    if (e->type() == QEvent::FocusOut) {
        // Leaving means another control of this window took the focus; a pop-up or another
        // window does not end the rename.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            MemEditExit(slot);
    }
    return false;
}

// The memory buttons: the left button focuses as a click does; the context-menu key and
// Shift+F10 open the store and rename menu of a focused button, its first entry highlighted.
bool TfrmGenerator::memoryButtonEvent(QObject* watched, QEvent* e) {
    const int slot = watched->property(MemoryButtonSlotProperty).toInt();
    if (!slot)
        return false;
    auto* button = static_cast<QPushButton*>(watched);
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && button->isEnabled())
            button->setFocus(Qt::MouseFocusReason);
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        const bool menuKey = key->key() == Qt::Key_Menu ||
                             (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        if (!menuKey)
            return false;
        QMenu* menus[] = {m_ui.PopupMenu1, m_ui.PopupMenu2, m_ui.PopupMenu3, m_ui.PopupMenu4};
        QMenu* menu = menus[slot - 1];
        if (!menu->actions().isEmpty())
            menu->setActiveAction(menu->actions().first());
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        return true;
    }
    // The context-menu key also arrives as a context-menu request; it is handled above.
    if (e->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(e)->reason() == QContextMenuEvent::Keyboard)
        return true;
    return false;
}

void TfrmGenerator::MemoryClick(int slot) {
    guarded([this, slot] { m_presets->recall(slot); });
}

void TfrmGenerator::StoreClick(int slot) {
    takeTypedNotes();
    guarded([this, slot] { m_presets->store(slot); });
}

void TfrmGenerator::RenameClick(int slot) {
    guarded([this, slot] { m_presets->beginRename(slot); });
}

void TfrmGenerator::MemEditExit(int slot) {
    guarded([this, slot] { m_presets->commitRename(slot); });
}

void TfrmGenerator::MemEditKeyDown(int slot, int key) {
    guarded([this, slot, key] { m_presets->nameBoxKeyDown(slot, key); });
}

void TfrmGenerator::ReadStoredSettings() {
    const StoredSettings applied = tovin::ReadStoredSettings(m_settingsStore, *m_settingsView, m_toneFields);
    setGaplessScripts(applied.GaplessScripts);
    m_concertPitch = applied.concertPitch();
    m_ui.NoteEntry1->setChecked(applied.NoteEntry);
    m_calibrations = applied.Calibrations;
}

bool TfrmGenerator::WriteStoredSettings() {
    StoredSettings current = CurrentSettings(*m_settingsView, m_toneFields);
    current.GaplessScripts = gaplessScripts();
    current.ConcertPitchTenths = static_cast<int>(std::lround(m_concertPitch * 10.0));
    current.NoteEntry = noteEntry();
    current.Calibrations = m_calibrations;
    return m_settingsStore.write(current);
}

void TfrmGenerator::setGaplessScripts(bool on) {
    m_core->setGaplessScripts(on);
}

bool TfrmGenerator::gaplessScripts() const {
    return m_core->gaplessScripts();
}

void TfrmGenerator::LoadSettings(const QString& filename) {
    tovin::LoadSettings(filename.toStdString(), *m_presets);
}

void TfrmGenerator::SaveSettings(const QString& filename) {
    tovin::SaveSettings(filename.toStdString(), *m_presets);
}

void TfrmGenerator::loadCommandLineSettings() {
    guarded([this] { LoadSettingsFromCommandLine(m_commandLineArgument.toStdString(), *m_presets); });
}

// Made when first needed, as the script dialog is: a file dialog keeps its state in Qt's own
// settings, and a run that never opened one should leave none behind.
void TfrmGenerator::makeToneSettingsDialogs() {
    if (SaveDialog2)
        return;
    SaveDialog2 = new QFileDialog(this);
    SaveDialog2->setObjectName(QStringLiteral("SaveDialog2"));
    SaveDialog2->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog2->setNameFilter(QStringLiteral("TNP presets (*.tnp)"));
    SaveDialog2->setDefaultSuffix(QStringLiteral("tnp"));
    SaveDialog2->setWindowTitle(m_ui.SaveDialog2Title);
    // The save dialog keeps its question before replacing an existing file: a name picked by
    // mistake would otherwise cost that file.

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name need not exist: the load reports a file it cannot open.
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    OpenDialog1->setNameFilter(QStringLiteral("Tovin Tone Presets (*.tnp)"));
    OpenDialog1->setDefaultSuffix(QStringLiteral("tnp"));
}

void TfrmGenerator::SaveSweepSettingsAs1Click() {
    toneSettingsCommand(true);
}

void TfrmGenerator::LoadSweepSettings1Click() {
    toneSettingsCommand(false);
}

void TfrmGenerator::toneSettingsCommand(bool save) {
    guarded([this, save] {
        m_core->stop();
        makeToneSettingsDialogs();
        QFileDialog* dialog = save ? SaveDialog2 : OpenDialog1;
        if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
            const QString file = dialog->selectedFiles().first();
            if (save)
                SaveSettings(file);
            else
                LoadSettings(file);
        }
        help::setApplicationHelpFile(help::HelpFilePath());
    });
}

} // namespace tovin
