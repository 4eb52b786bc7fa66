/*
 * Finds a frequency text that the given sample rate rejects and words the German messages about
 * it; the same fs must go to the test and to the message, or the quoted range belongs to another
 * rate.
 */
#include "FrequencyLimits.h"

namespace tovin {

std::optional<ToneText> firstRejectedFrequency(const ToneFields& fields, std::int32_t fs) {
    // Stops at the first hit: when fEdit passes and both sweep ends fail, fInit is the one
    // returned.
    for (ToneText field : kFrequencyFields) {
        if (frequencyTextRejected(fields.text(field), fs))
            return field;
    }
    return std::nullopt;
}

// fEdit has no case of its own and gets the plain name from the default.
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

std::string rejectedLineNote(int line, ToneText field, const std::string& text, std::int32_t fs) {
    return "Zeile " + std::to_string(line) + ": " + frequencyFieldName(field) + " \"" + text +
           "\" liegt außerhalb des erlaubten Bereichs (" + allowedFrequencyRange(fs) +
           "); gespielt werden die Werte des letzten gültigen Tons";
}

} // namespace tovin
