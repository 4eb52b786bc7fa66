#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tovin {

class PresetView;
class SettingsView;
class ToneFields;

// One memory preset: the tone fields' texts exactly as they were shown, nothing parsed.
struct MemoryRecord {
    std::string Name;
    std::string fEdit;
    std::string InitFreq;
    std::string FinalFreq;
    std::string ActivePage; // "constant" or "sweep"
    std::string Duration;
    std::string Amplitude;
    std::int32_t WaveForm = 0;
    bool Loop = false;
    std::string Pulses;
    std::string DutyCycle;
    bool Logarithmic = false;
    bool PositiveOffset = false;

    bool operator==(const MemoryRecord&) const = default;
};

using MemoryRecords = std::array<MemoryRecord, 4>;

// The four memory presets and what the presets bar does with them: recall, store, rename.
// Slots are numbered 1 to 4. The bank reaches the window only through its views.
class PresetBank {
public:
    PresetBank(ToneFields& fields, SettingsView& lists, PresetView& bar);

    // At the window's creation: every slot takes the tone controls as they stand, named
    // "Memory 1" to "Memory 4". The button captions stay as they are.
    void fill();

    // Sets the tone controls from the slot, in a fixed order: wave form and page by code (no
    // handler), then the texts and check marks, whose handlers run as when the program sets them.
    // The pulse check box is left to the next recompute.
    void recall(int slot);
    // Copies the tone controls into the slot; its name stays.
    void store(int slot);

    // Rename in place: begin shows the name box over the button with the button's caption and
    // takes the default-button role from ON/OFF; Enter in the box or leaving it commits, Escape
    // cancels (the button and the slot keep their names). Every other key has no meaning of its own.
    void beginRename(int slot);
    void commitRename(int slot);
    void cancelRename(int slot);
    // The name box's key handler; `key` is the key code (13 is Enter, 27 Escape).
    void nameBoxKeyDown(int slot, int key);
    // The slot being renamed, or 0.
    int renaming() const { return m_renaming; }

    const MemoryRecord& slot(int n) const { return m_slots.at(index(n)); }
    const MemoryRecords& records() const { return m_slots; }
    // Takes over a whole bank (a tone settings file that has been read completely) and labels the
    // four buttons with its names.
    void replace(const MemoryRecords& records);

private:
    static std::size_t index(int slot);

    ToneFields& m_fields;
    SettingsView& m_lists;
    PresetView& m_bar;
    MemoryRecords m_slots;
    int m_renaming = 0;
};

} // namespace tovin
