/*
 * Parses a field's text, applies one key step in single precision and hands back the new text if
 * the result is within the range.
 */
#include "FrequencySteps.h"

#include "FrequencySliderLogic.h"
#include "NumberReaders.h"

namespace tovin {

namespace {
// The frequency fields' spin buttons: 1 to 22050.
constexpr float kLowest = 1.0f;
constexpr float kHighest = 22050.0f;
} // namespace

std::optional<std::string> steppedFrequencyText(const std::string& text, FrequencyStep step) {
    float f = 0.0f;
    try {
        f = IntlStrToFloat(text);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
    switch (step) {
    case FrequencyStep::HertzUp:
        f += 1.0f;
        break;
    case FrequencyStep::HertzDown:
        f -= 1.0f;
        break;
    case FrequencyStep::OctaveUp:
        f *= 2.0f;
        break;
    case FrequencyStep::OctaveDown:
        f /= 2.0f;
        break;
    }
    // The result is tested, not the starting value: 12000 doubled is 24000 and refused, while 0.5
    // plus 1 is 1.5 and accepted. The negated form refuses NaN too.
    if (!(f >= kLowest && f <= kHighest))
        return std::nullopt;
    return shortestDecimalText(f);
}

} // namespace tovin
