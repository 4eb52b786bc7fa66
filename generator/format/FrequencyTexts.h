#pragma once

#include <cstdint>
#include <string>

namespace tovin {

// Which frequencies a sample rate can play, and how the program says so: what the editor needs
// of the recompute's rule without the engine (FrequencyLimits.h has the rest).

// The highest sample rate a bandwidth choice gives: what no bandwidth can play is wrong in any
// script.
inline constexpr std::int32_t kHighestSampleRate = 96000;

// The recompute's test: above 0 and strictly below Fs / 2.
bool frequencyAllowed(long double frequency, std::int32_t fs);

// A readable frequency text the recompute would reject. Unreadable text is not: the recompute
// repairs it before it tests.
bool frequencyTextRejected(const std::string& text, std::int32_t fs);

// German: "über 0 Hz und unter 11025 Hz" (Fs / 2, with a decimal comma when it has a half).
std::string allowedFrequencyRange(std::int32_t fs);

// v as the shortest decimal text that reads back as the same single-precision value, with the
// locale's decimal mark.
std::string shortestDecimalText(float v);

// The hint of a script field that no bandwidth can play (the editor's).
std::string scriptFrequencyHint();

} // namespace tovin
