#pragma once

#include <string>

namespace tovin {

// The main window's controls that the stored settings and the presets reach beyond the tone
// fields (ToneFields). Everything here is set the way the program sets it: choosing a list item or
// setting a menu item's check mark runs no handler.
enum class SettingList { FSList, Buffers, BufferSizeEdit, cboSoundQuality, WaveForm };
enum class SettingItem { Flashscreenwhenfinished1, DisableScreensaver, FreqSlider1, SignalView1 };

class SettingsView {
public:
    virtual ~SettingsView() = default;

    // Selected item, counted from 0; -1 when the list has no selection.
    virtual int selectedItem(SettingList list) const = 0;
    virtual int itemCount(SettingList list) const = 0;
    // By code: no change handler runs. An index outside the list leaves it without a selection.
    virtual void selectItem(SettingList list, int index) = 0;

    virtual bool isItemChecked(SettingItem item) const = 0;
    // By code: the item's click handler does not run.
    virtual void setItemChecked(SettingItem item, bool checked) = 0;
};

// The presets bar: the four memory buttons (slots 1 to 4), their name boxes and the ON/OFF
// button's role as the window's default button.
class PresetView {
public:
    virtual ~PresetView() = default;

    virtual std::string memoryCaption(int slot) const = 0;
    virtual void setMemoryCaption(int slot, const std::string& caption) = 0;

    // Whether Enter in the window presses ON/OFF.
    virtual void setOnButtonDefault(bool isDefault) = 0;

    // Shows and enables the slot's name box with `text` and makes it the active control.
    virtual void openNameBox(int slot, const std::string& text) = 0;
    virtual std::string nameBoxText(int slot) const = 0;
    // Hides and disables it.
    virtual void closeNameBox(int slot) = 0;
};

} // namespace tovin
