#pragma once

#include "EngineState.h"
#include "FrequencyTexts.h"
#include "StereoOptions.h"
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

// The right ear with a beat hears the tone's frequency plus the beat; that too must lie below
// Fs / 2, or it would fold back below it. Where the right ear hears no beat (one channel, no beat,
// the left ear alone) any frequency the field rule allows is allowed.
bool rightEarAllowed(long double frequency, const StereoOptions& stereo, std::int32_t fs);

// The frequency fields the right ear plays on the page shown (fEdit, or fInit and fFinal): the first
// whose right ear the recompute rejects; none when all fit. Unreadable text is not rejected here.
std::optional<ToneText> firstRejectedRightEar(const ToneFields& fields, const StereoOptions& stereo,
                                              std::int32_t fs);

// The options a tone in force plays with: without the beat when its right ear would reach Fs / 2
// with it (a tone accepted before the beat or the bandwidth was changed; the recompute refuses the
// fields of such a tone, so that its last accepted values play). Otherwise as they are.
StereoOptions playableStereo(const EngineState& state, const StereoOptions& stereo);

// The note of a script line whose right ear is refused (as rejectedLineNote), and the hint of the
// options dialog's beat field for the fields and bandwidth on screen (empty when the ear fits).
std::string rejectedRightEarNote(int line, ToneText field, const std::string& text,
                                 const StereoOptions& stereo, std::int32_t fs);
std::string rejectedRightEarHint(const ToneFields& fields, const StereoOptions& stereo);

} // namespace tovin
