/*
 * Checks in one table how a frequency text is stepped by one hertz or one octave.
 */
#include "FrequencySteps.h"

#include <gtest/gtest.h>

#include <clocale>

namespace tovin {
namespace {

// Results from 1 to 22050 inclusive are accepted: 11025 doubled just fits, while 1.5 halved gives
// 0.75 and yields nothing. A comma is read, but the result is written with a dot.
TEST(FrequencySteps, HertzAndOctaveStepsWithinTheSpinRange) {
    // Fixes the process-wide decimal separator, so the expected texts do not depend on the
    // environment.
    std::setlocale(LC_NUMERIC, "C");
    using S = FrequencyStep;
    const struct {
        const char* text;
        S step;
        std::optional<std::string> stepped;
    } cases[] = {
        {"1000", S::HertzUp, "1001"},         {"1000", S::HertzDown, "999"},
        {"440,5", S::HertzUp, "441.5"},       {"1000", S::OctaveUp, "2000"},
        {"55", S::OctaveDown, "27.5"},        {"22050", S::HertzUp, std::nullopt},
        {"1", S::HertzDown, std::nullopt},    {"1,5", S::HertzDown, std::nullopt},
        {"12000", S::OctaveUp, std::nullopt}, {"1,5", S::OctaveDown, std::nullopt},
        {"", S::HertzUp, std::nullopt},       {"abc", S::OctaveUp, std::nullopt},
        {"11025", S::OctaveUp, "22050"},      {"2", S::OctaveDown, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(steppedFrequencyText(c.text, c.step), c.stepped)
            << c.text << " " << static_cast<int>(c.step);
}

} // namespace
} // namespace tovin
