/*
 * Tests whether a frequency lies strictly between 0 and half the sample rate, and words that range
 * and single values as text.
 */
#include "FrequencyTexts.h"

#include "NumberReaders.h"

#include <charconv>
#include <clocale>

namespace tovin {

std::string shortestDecimalText(float v) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string text(buffer, result.ptr);
    const char* mark = std::localeconv()->decimal_point;
    // to_chars writes "." in every locale; a text without one, such as "440", stays as it is.
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos && mark && *mark)
        text.replace(dot, 1, mark);
    return text;
}

bool frequencyAllowed(long double frequency, std::int32_t fs) {
    // Divided as long double so that an odd rate keeps its half.
    const long double nyquist = static_cast<long double>(fs) / 2.0L;
    return frequency > 0.0L && frequency < nyquist;
}

bool frequencyTextRejected(const std::string& text, std::int32_t fs) {
    try {
        return !frequencyAllowed(IntlStrToFloat(text), fs);
    } catch (const ConversionError&) {
        // Numbers beyond single precision, such as "1e39", end here too, since IntlStrToFloat
        // throws on them.
        return false;
    }
}

std::string allowedFrequencyRange(std::int32_t fs) {
    std::string limit = std::to_string(fs / 2);
    // The integer division dropped the half: 11025 gives 5512, then "5512,5".
    if (fs % 2)
        limit += ",5";
    return "über 0 Hz und unter " + limit + " Hz";
}

std::string scriptFrequencyHint() {
    return "Bei keiner Bandbreite spielbar. Erlaubt: " + allowedFrequencyRange(kHighestSampleRate) +
           ",\nbeim Abspielen unter der Bandbreite des Generators; sonst werden die Werte des letzten "
           "gültigen Tons gespielt.";
}

} // namespace tovin
