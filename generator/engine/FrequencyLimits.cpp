/*
 * Decides which tone and right-ear frequencies a sample rate can play, and builds the German texts
 * that report a refusal. The frequency fields are judged from their text, while the right ear is
 * judged by adding the beat to the parsed frequency and comparing the sum with half the sample
 * rate. The note functions take a field the caller has already found refused; the right-ear hint
 * runs the test itself. Nothing is kept between calls.
 */
#include "FrequencyLimits.h"

#include "NumberReaders.h"
#include "ToneLogic.h"

#include <algorithm>

namespace tovin {

namespace {

// "50", "-12,5": the beat as a German text shows it.
std::string beatShown(const StereoOptions& stereo) {
    std::string text = beatText(stereo.beatCentiHz);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// "bei Frequenz "11000" und Schwebung 50 Hz"
std::string rightEarText(ToneText field, const std::string& text, const StereoOptions& stereo) {
    return "bei " + frequencyFieldName(field) + " \"" + text + "\" und Schwebung " + beatShown(stereo) +
           " Hz";
}

} // namespace

std::optional<ToneText> firstRejectedFrequency(const ToneFields& fields, std::int32_t fs) {
    for (ToneText field : kFrequencyFields) {
        if (frequencyTextRejected(fields.text(field), fs))
            return field;
    }
    return std::nullopt;
}

std::string frequencyFieldName(ToneText field) {
    switch (field) {
    case ToneText::fInit:
        return "Startfrequenz";
    case ToneText::fFinal:
        return "Endfrequenz";
    default:
        return "Frequenz";
    }
}

std::string rejectedFrequencyHint(std::int32_t fs) {
    return "Bei dieser Bandbreite erlaubt: " + allowedFrequencyRange(fs) +
           ".\nSolange ein Frequenzfeld außerhalb liegt, werden die Werte des letzten gültigen Tons "
           "gespielt.";
}

bool rightEarAllowed(long double frequency, const StereoOptions& stereo, std::int32_t fs) {
    // True here says nothing about the frequency itself, which firstRejectedFrequency tests
    // separately.
    if (!stereo.on || stereo.beatCentiHz == 0 || stereo.route == StereoRoute::Left)
        return true;
    // The beat is in hundredths of a hertz and the limit itself is refused: at fs 11025 the limit
    // is 5512.5, so 5500 Hz with a beat of 1250 (12.5 Hz) fails and with 1249 passes.
    return frequency + static_cast<long double>(stereo.beatCentiHz) / 100.0L <
           static_cast<long double>(fs) / 2.0L;
}

std::optional<ToneText> firstRejectedRightEar(const ToneFields& fields, const StereoOptions& stereo,
                                              std::int32_t fs) {
    const bool sweep = fields.activePage() == TonePage::Sweep;
    for (ToneText field : kFrequencyFields) {
        // Skips fEdit on the sweep page, and fInit and fFinal on any other page.
        if ((field == ToneText::fEdit) == sweep)
            continue;
        // Caught per field, so an unreadable fInit still leaves fFinal to be tested.
        try {
            if (!rightEarAllowed(IntlStrToFloat(fields.text(field)), stereo, fs))
                return field;
        } catch (const ConversionError&) {
        }
    }
    return std::nullopt;
}

StereoOptions playableStereo(const EngineState& state, const StereoOptions& stereo) {
    // The ratios are fractions of the sample rate: 0.25 at 44100 is 11025 Hz. Testing the higher
    // end is enough, since the same beat is added to both.
    const long double highest = static_cast<long double>(std::max(state.StartRatio, state.FinalRatio)) *
                                static_cast<long double>(state.Fs);
    if (rightEarAllowed(highest, stereo, state.Fs))
        return stereo;
    StereoOptions withoutBeat = stereo;
    withoutBeat.beatCentiHz = 0;
    return withoutBeat;
}

std::string rejectedRightEarNote(int line, ToneText field, const std::string& text,
                                 const StereoOptions& stereo, std::int32_t fs) {
    return "Zeile " + std::to_string(line) + ": rechtes Ohr " + rightEarText(field, text, stereo) +
           " liegt außerhalb des erlaubten Bereichs (" + allowedFrequencyRange(fs) +
           "); gespielt werden die Werte des letzten gültigen Tons";
}

std::string rejectedRightEarHint(const ToneFields& fields, const StereoOptions& stereo) {
    std::int32_t fs = 0;
    try {
        // Without a readable bandwidth there is no limit to compare with, so no hint is given.
        fs = FsFromBandwidth(fields.bandwidthText());
    } catch (const ConversionError&) {
        return {};
    }
    const std::optional<ToneText> field = firstRejectedRightEar(fields, stereo, fs);
    if (!field)
        return {};
    return "Das rechte Ohr läge " + rightEarText(*field, fields.text(*field), stereo) +
           " außerhalb des erlaubten Bereichs (" + allowedFrequencyRange(fs) +
           ").\nDann werden die Werte des letzten gültigen Tons gespielt, ohne Schwebung, wenn sie auch "
           "zu ihnen nicht passt.";
}

std::string rejectedLineNote(int line, ToneText field, const std::string& text, std::int32_t fs) {
    return "Zeile " + std::to_string(line) + ": " + frequencyFieldName(field) + " \"" + text +
           "\" liegt außerhalb des erlaubten Bereichs (" + allowedFrequencyRange(fs) +
           "); gespielt werden die Werte des letzten gültigen Tons";
}

} // namespace tovin
