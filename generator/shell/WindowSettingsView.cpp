/*
 * Translates the identifiers of the settings and preset interfaces into widgets of the main window
 * and reads or writes those widgets directly. Lists and menu items go through two lookup
 * functions, the preset buttons and their name boxes through arrays picked by slot number. The
 * widgets hold the state; only the default-button role is kept here, as a flag.
 */
#include "WindowSettingsView.h"

#include "TfrmGeneratorUi.h"
#include "WaveFormList.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace tovin {

namespace {
QComboBox* listOf(const TfrmGeneratorUi& w, SettingList list) {
    switch (list) {
    case SettingList::FSList:
        return w.FSList;
    case SettingList::Buffers:
        return w.Buffers;
    case SettingList::BufferSizeEdit:
        return w.BufferSizeEdit;
    case SettingList::cboSoundQuality:
        return w.cboSoundQuality;
    case SettingList::WaveForm:
        return w.WaveForm;
    }
    // Reached only for a value outside the enumerators above; callers dereference the result
    // untested, so a new enumerator needs its own case.
    return nullptr;
}

QAction* itemOf(const TfrmGeneratorUi& w, SettingItem item) {
    switch (item) {
    case SettingItem::Flashscreenwhenfinished1:
        return w.Flashscreenwhenfinished1;
    case SettingItem::DisableScreensaver:
        return w.DisableScreensaver;
    case SettingItem::FreqSlider1:
        return w.FreqSlider1;
    case SettingItem::SignalView1:
        return w.SignalView1;
    }
    return nullptr;
}
} // namespace

int WindowSettingsView::selectedItem(SettingList list) const {
    return listOf(m_ui, list)->currentIndex();
}

int WindowSettingsView::itemCount(SettingList list) const {
    return listOf(m_ui, list)->count();
}

void WindowSettingsView::selectItem(SettingList list, int index) {
    // The lists' handlers follow `activated`, a user's choice: choosing here runs none of them.
    QComboBox* box = listOf(m_ui, list);
    // An index outside the list clears the selection: with 5 entries, 4 is chosen, while 5 and -3
    // both become -1.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

bool WindowSettingsView::isItemChecked(SettingItem item) const {
    return itemOf(m_ui, item)->isChecked();
}

void WindowSettingsView::setItemChecked(SettingItem item, bool checked) {
    // The items' handlers follow `triggered`; setting the mark only toggles it.
    itemOf(m_ui, item)->setChecked(checked);
}

// Slots count from 1 and the array from 0, so slot 3 gives buttons[2], which is Memory3. The
// caller must keep to slots 1 to 4.
QPushButton* WindowSettingsView::memoryButton(int slot) const {
    QPushButton* buttons[] = {m_ui.Mem1, m_ui.Mem2, m_ui.Memory3, m_ui.Memory4};
    return buttons[slot - 1];
}

QLineEdit* WindowSettingsView::nameBox(int slot) const {
    QLineEdit* boxes[] = {m_ui.Mem1Edit, m_ui.Mem2Edit, m_ui.Mem3Edit, m_ui.Mem4Edit};
    return boxes[slot - 1];
}

std::string WindowSettingsView::memoryCaption(int slot) const {
    return memoryButton(slot)->text().toStdString();
}

void WindowSettingsView::setMemoryCaption(int slot, const std::string& caption) {
    memoryButton(slot)->setText(QString::fromStdString(caption));
}

// Only records the role; no widget changes here, and the window has to ask onButtonIsDefault().
void WindowSettingsView::setOnButtonDefault(bool isDefault) {
    m_onButtonDefault = isDefault;
}

void WindowSettingsView::openNameBox(int slot, const std::string& text) {
    QLineEdit* box = nameBox(slot);
    box->setText(QString::fromStdString(text));
    // Enabling comes before setFocus, which does nothing on a disabled widget. The text is
    // selected so that typing replaces it.
    box->setEnabled(true);
    box->show();
    box->raise();
    box->selectAll();
    box->setFocus(Qt::OtherFocusReason);
}

std::string WindowSettingsView::nameBoxText(int slot) const {
    return nameBox(slot)->text().toStdString();
}

// The text stays in the box, so nameBoxText() can still read it after closing.
void WindowSettingsView::closeNameBox(int slot) {
    QLineEdit* box = nameBox(slot);
    box->hide();
    box->setEnabled(false);
}

} // namespace tovin
