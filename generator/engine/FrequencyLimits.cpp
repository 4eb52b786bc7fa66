#include "FrequencyLimits.h"

#include "NumberReaders.h"

namespace tovin {

bool frequencyAllowed(long double frequency, std::int32_t fs) {
    const long double nyquist = static_cast<long double>(fs) / 2.0L;
    return frequency > 0.0L && frequency < nyquist;
}

bool frequencyTextRejected(const std::string& text, std::int32_t fs) {
    try {
        return !frequencyAllowed(IntlStrToFloat(text), fs);
    } catch (const ConversionError&) {
        return false;
    }
}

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

std::string allowedFrequencyRange(std::int32_t fs) {
    std::string limit = std::to_string(fs / 2);
    if (fs % 2)
        limit += ",5";
    return "über 0 Hz und unter " + limit + " Hz";
}

std::string rejectedFrequencyHint(std::int32_t fs) {
    return "Bei dieser Bandbreite erlaubt: " + allowedFrequencyRange(fs) +
           ".\nSolange ein Frequenzfeld außerhalb liegt, werden die Werte des letzten gültigen Tons "
           "gespielt.";
}

std::string scriptFrequencyHint() {
    return "Bei keiner Bandbreite spielbar. Erlaubt: " + allowedFrequencyRange(kHighestSampleRate) +
           ",\nbeim Abspielen unter der Bandbreite des Generators; sonst werden die Werte des letzten "
           "gültigen Tons gespielt.";
}

std::string rejectedLineNote(int line, ToneText field, const std::string& text, std::int32_t fs) {
    return "Zeile " + std::to_string(line) + ": " + frequencyFieldName(field) + " \"" + text +
           "\" liegt außerhalb des erlaubten Bereichs (" + allowedFrequencyRange(fs) +
           "); gespielt werden die Werte des letzten gültigen Tons";
}

} // namespace tovin
