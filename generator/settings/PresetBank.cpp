/*
 * Keeps four snapshots of the tone controls and moves them between the controls and memory, and
 * runs the in-place renaming of their buttons. Storing reads the controls into a slot and
 * recalling writes them back, both as plain text without parsing. Renaming is a small state
 * machine around m_renaming, which is 0 when no name box is open; commit and cancel act only on
 * the slot it names.
 */
#include "PresetBank.h"

#include "SettingsView.h"
#include "ToneFields.h"

#include <stdexcept>

namespace tovin {

namespace {
constexpr int EnterKey = 13;
constexpr int EscapeKey = 27;
} // namespace

PresetBank::PresetBank(ToneFields& fields, SettingsView& lists, PresetView& bar)
    : m_fields(fields), m_lists(lists), m_bar(bar) {}

// Maps slots 1 to 4 to array positions 0 to 3; 0 or 5 throws instead of reaching outside the
// array.
std::size_t PresetBank::index(int slot) {
    if (slot < 1 || slot > 4)
        throw std::out_of_range("memory slot " + std::to_string(slot));
    return static_cast<std::size_t>(slot - 1);
}

void PresetBank::fill() {
    for (int n = 1; n <= 4; ++n) {
        // store leaves the name alone, so it is set separately.
        store(n);
        m_slots[index(n)].Name = "Memory " + std::to_string(n);
    }
}

void PresetBank::recall(int slot) {
    // A copy: the handlers that run below may reach the bank again.
    const MemoryRecord r = m_slots[index(slot)];
    m_lists.selectItem(SettingList::WaveForm, r.WaveForm);
    // Any text other than "constant", even an empty one, selects the sweep page.
    m_fields.setActivePage(r.ActivePage == "constant" ? TonePage::Constant : TonePage::Sweep);
    m_fields.setText(ToneText::fEdit, r.fEdit);
    m_fields.setText(ToneText::fInit, r.InitFreq);
    m_fields.setText(ToneText::fFinal, r.FinalFreq);
    m_fields.setText(ToneText::Duration, r.Duration);
    m_fields.setText(ToneText::Amplitude, r.Amplitude);
    m_fields.setChecked(ToneCheck::chkLoop, r.Loop);
    m_fields.setChecked(ToneCheck::Logarithmic, r.Logarithmic);
    m_fields.setChecked(ToneCheck::chkPositiveOffset, r.PositiveOffset);
    m_fields.setText(ToneText::Pulses, r.Pulses);
    m_fields.setText(ToneText::DutyCycle, r.DutyCycle);
}

void PresetBank::store(int slot) {
    MemoryRecord& r = m_slots[index(slot)];
    r.fEdit = m_fields.text(ToneText::fEdit);
    r.InitFreq = m_fields.text(ToneText::fInit);
    r.FinalFreq = m_fields.text(ToneText::fFinal);
    // recall compares against this exact word, so both places must change together.
    r.ActivePage = m_fields.activePage() == TonePage::Constant ? "constant" : "sweep";
    r.Duration = m_fields.text(ToneText::Duration);
    r.Amplitude = m_fields.text(ToneText::Amplitude);
    r.WaveForm = m_lists.selectedItem(SettingList::WaveForm);
    r.Loop = m_fields.isChecked(ToneCheck::chkLoop);
    r.PositiveOffset = m_fields.isChecked(ToneCheck::chkPositiveOffset);
    r.Pulses = m_fields.text(ToneText::Pulses);
    r.DutyCycle = m_fields.text(ToneText::DutyCycle);
    r.Logarithmic = m_fields.isChecked(ToneCheck::Logarithmic);
}

void PresetBank::beginRename(int slot) {
    // Called only for its range check, so a bad slot throws before any rename state changes.
    index(slot);
    // Renaming another slot first commits the one still open, as leaving its box would.
    if (m_renaming && m_renaming != slot)
        commitRename(m_renaming);
    m_renaming = slot;
    m_bar.setOnButtonDefault(false);
    m_bar.openNameBox(slot, m_bar.memoryCaption(slot));
}

void PresetBank::commitRename(int slot) {
    // Enter commits and closes the box, which then loses the focus: that second exit finds
    // nothing to do.
    if (m_renaming != slot)
        return;
    // The text is read while the box is still open, and taken as it is, even when empty.
    const std::string text = m_bar.nameBoxText(slot);
    // Cleared before the box closes, because closing can call back into this method through the
    // loss of focus.
    m_renaming = 0;
    m_bar.setMemoryCaption(slot, text);
    m_slots[index(slot)].Name = text;
    m_bar.setOnButtonDefault(true);
    m_bar.closeNameBox(slot);
}

void PresetBank::cancelRename(int slot) {
    if (m_renaming != slot)
        return;
    // The box closes before it loses the focus: that exit then finds nothing to commit.
    m_renaming = 0;
    m_bar.setOnButtonDefault(true);
    m_bar.closeNameBox(slot);
}

void PresetBank::nameBoxKeyDown(int slot, int key) {
    if (key == EnterKey)
        commitRename(slot);
    else if (key == EscapeKey)
        cancelRename(slot);
}

void PresetBank::replace(const MemoryRecords& records) {
    // The names are read from the new bank, so it has to be in place before the captions are set.
    m_slots = records;
    for (int n = 1; n <= 4; ++n)
        m_bar.setMemoryCaption(n, m_slots[index(n)].Name);
}

} // namespace tovin
