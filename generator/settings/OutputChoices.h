#pragma once

#include <string>
#include <vector>

namespace tovin {

// One output list as the main window shows it and --render and --play take it: the item texts in
// the window's order (a stored item index is a position here), the value the command line names
// each item by, and the item chosen when nothing is stored.
struct OutputChoiceList {
    std::vector<std::string> texts;  // as the window's list shows them
    std::vector<std::string> values; // as the command line names them
    int defaultIndex = 0;
    // The first item added after the list's items of old (0: none). Such a choice is stored beside
    // the list's own number (SettingsStore), which keeps a meaning for every program that reads it.
    int addedFrom = 0;

    const std::string& defaultText() const { return texts[static_cast<std::size_t>(defaultIndex)]; }
    const std::string& defaultValue() const { return values[static_cast<std::size_t>(defaultIndex)]; }
    // The position of a command-line value, or -1.
    int indexOfValue(const std::string& value) const;
    // The texts joined by "|", as the usage shows them.
    std::string valuesJoined() const;
};

// The items chosen when nothing is stored.
inline constexpr int kDefaultBandwidthIndex = 1;   // "11025"
inline constexpr int kDefaultResolutionIndex = 1;  // "16 bit"
inline constexpr int kDefaultBufferCountIndex = 2; // "4"
inline constexpr int kDefaultBufferSizeIndex = 2;  // "16384"
inline constexpr int kDefaultWaveIndex = 0;        // sine

// The one home of the output lists' items and defaults.
const OutputChoiceList& bandwidthList();   // FSList
const OutputChoiceList& resolutionList();  // cboSoundQuality
const OutputChoiceList& bufferCountList(); // Buffers
const OutputChoiceList& bufferSizeList();  // BufferSizeEdit
const OutputChoiceList& waveList();        // the wave form's command-line names (the window draws them)

// The texts of three lists, where the text is the value.
const std::vector<std::string>& bandwidthChoices();
const std::vector<std::string>& bufferCountChoices();
const std::vector<std::string>& bufferSizeChoices();

} // namespace tovin
