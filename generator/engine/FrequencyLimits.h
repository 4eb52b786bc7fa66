#pragma once

#include "FrequencyTexts.h"
#include "ToneFields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tovin {

// Which frequencies a sample rate can play, and how the program says so. The recompute rejects a
// frequency field that is not above 0 or not below Fs / 2 and then keeps the values of the last
// tone it accepted; the window and the headless runs use these (and FrequencyTexts.h, which the
// editor uses too) to tell the user.

// The three frequency fields, in the order the recompute tests them.
inline constexpr ToneText kFrequencyFields[] = {ToneText::fEdit, ToneText::fInit, ToneText::fFinal};

// The first field the recompute rejects at this sample rate, as it tests them; none when all pass.
std::optional<ToneText> firstRejectedFrequency(const ToneFields& fields, std::int32_t fs);

// German: "Frequenz", "Startfrequenz", "Endfrequenz".
std::string frequencyFieldName(ToneText field);

// The hint of a rejected field in the window: the range and what plays meanwhile.
std::string rejectedFrequencyHint(std::int32_t fs);

// The note of a script line played with a rejected field: which field, which range, and that the
// last accepted tone's values are played.
std::string rejectedLineNote(int line, ToneText field, const std::string& text, std::int32_t fs);

} // namespace tovin
