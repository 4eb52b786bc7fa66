#pragma once

#include "SettingsView.h"

class QLineEdit;
class QPushButton;

namespace tovin {

struct TfrmGeneratorUi;

// The main window's lists, Tools menu items and presets bar as the settings store and the preset
// bank see them. Lists and menu items are set without their handlers (those run on a user's
// choice only); the captions, name boxes and the default-button role are plain widget state.
class WindowSettingsView : public SettingsView, public PresetView {
public:
    explicit WindowSettingsView(TfrmGeneratorUi& ui) : m_ui(ui) {}

    int selectedItem(SettingList list) const override;
    int itemCount(SettingList list) const override;
    void selectItem(SettingList list, int index) override;
    bool isItemChecked(SettingItem item) const override;
    void setItemChecked(SettingItem item, bool checked) override;

    std::string memoryCaption(int slot) const override;
    void setMemoryCaption(int slot, const std::string& caption) override;
    void setOnButtonDefault(bool isDefault) override;
    void openNameBox(int slot, const std::string& text) override;
    std::string nameBoxText(int slot) const override;
    void closeNameBox(int slot) override;

    bool onButtonIsDefault() const { return m_onButtonDefault; }

    QPushButton* memoryButton(int slot) const;
    QLineEdit* nameBox(int slot) const;

private:
    TfrmGeneratorUi& m_ui;
    bool m_onButtonDefault = true;
};

} // namespace tovin
