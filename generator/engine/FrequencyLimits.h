#pragma once

#include "ToneFields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tovin {

// Which frequencies a sample rate can play, and how the program says so. The recompute rejects a
// frequency field that is not above 0 or not below Fs / 2 and then keeps the values of the last
// tone it accepted; the window, the editor and the headless runs use these to tell the user.

// The three frequency fields, in the order the recompute tests them.
inline constexpr ToneText kFrequencyFields[] = {ToneText::fEdit, ToneText::fInit, ToneText::fFinal};

// The highest sample rate a bandwidth choice gives: what no bandwidth can play is wrong in any
// script.
inline constexpr std::int32_t kHighestSampleRate = 96000;

// The recompute's test: above 0 and strictly below Fs / 2.
bool frequencyAllowed(long double frequency, std::int32_t fs);

// A readable frequency text the recompute would reject. Unreadable text is not: the recompute
// repairs it before it tests.
bool frequencyTextRejected(const std::string& text, std::int32_t fs);

// The first field the recompute rejects at this sample rate, as it tests them; none when all pass.
std::optional<ToneText> firstRejectedFrequency(const ToneFields& fields, std::int32_t fs);

// German: "Frequenz", "Startfrequenz", "Endfrequenz".
std::string frequencyFieldName(ToneText field);

// German: "über 0 Hz und unter 11025 Hz" (Fs / 2, with a decimal comma when it has a half).
std::string allowedFrequencyRange(std::int32_t fs);

// The hint of a rejected field in the window: the range and what plays meanwhile.
std::string rejectedFrequencyHint(std::int32_t fs);

// The hint of a script field that no bandwidth can play (the editor's).
std::string scriptFrequencyHint();

// The note of a script line played with a rejected field: which field, which range, and that the
// last accepted tone's values are played.
std::string rejectedLineNote(int line, ToneText field, const std::string& text, std::int32_t fs);

} // namespace tovin
