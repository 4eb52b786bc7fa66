#pragma once

#include "PresetBank.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovin {

// A tone settings file that could not be opened, read or written, with the file layer's text.
class ToneSettingsFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest line a tone settings file is read with; reading ends at a longer one.
inline constexpr std::size_t kMaxToneSettingsLineBytes = 64 * 1024;

// The 48 lines of a tone settings file, CR LF after each, texts in the locale's 8-bit encoding.
// Per slot: Name, fEdit, InitFreq, FinalFreq, ActivePage, Duration, Amplitude, WaveForm,
// Loop, Logarithmic, Pulses, DutyCycle. PositiveOffset is not kept.
std::string formatToneSettings(const MemoryRecords& records);

// Reads a file's bytes over `previous` (which keeps what the file does not hold: PositiveOffset).
// Texts are whole lines; the wave form is a whole number after any blanks and line breaks, the
// rest of its line skipped ("Invalid numeric input" otherwise); a Boolean is True/False in any
// case or a number. Missing lines at the end read as empty texts and wave form 0; lines after the
// 48th are not read. Throws ToneSettingsFileError or ConversionError.
MemoryRecords parseToneSettings(std::string_view bytes, const MemoryRecords& previous);

// SaveSettings: the bank into `path`. The file is replaced only once it has been written whole;
// a read-only file, a device, a FIFO or a link planted in a shared folder is refused.
void SaveSettings(const std::string& path, const PresetBank& bank);

// LoadSettings: reads `path` (a regular file, opened without waiting; no further than a line longer
// than kMaxToneSettingsLineBytes or the bytes of 48 such lines), then takes it over as the bank and relabels
// the four buttons. On any failure the bank and the captions stay as they were.
void LoadSettings(const std::string& path, PresetBank& bank);

// The command-line step: loads `argument` when classifyArgument takes it for tone settings.
// Returns whether it tried.
bool LoadSettingsFromCommandLine(const std::string& argument, PresetBank& bank);

} // namespace tovin
