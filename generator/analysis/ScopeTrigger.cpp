/*
 * Finds where a signal rises through zero, to a fraction of a sample, and reads values at such
 * positions. Both searches use the same test and the same interpolation, so the trigger and the
 * period agree on what a crossing is.
 */
#include "ScopeTrigger.h"

#include <algorithm>
#include <cmath>

namespace tovin {

namespace {
// Needs i of at least 1, since it looks at the sample before.
bool risesAt(std::span<const float> s, std::size_t i) {
    return s[i - 1] < 0.0f && s[i] >= 0.0f;
}
double crossingAt(std::span<const float> s, std::size_t i) {
    const double a = s[i - 1], b = s[i];
    // As a is below zero and b is not, a - b is never 0. With -1 and 3 the crossing lies 0.25
    // after the first sample.
    return static_cast<double>(i - 1) + a / (a - b);
}
} // namespace

std::optional<double> risingZeroCrossing(std::span<const float> samples, double latestStart,
                                         int searchLength) {
    if (samples.size() < 2 || latestStart < 0)
        return std::nullopt;
    // The crossing lies between i - 1 and i, so i may be one past latestStart.
    auto i = std::min(samples.size() - 1, static_cast<std::size_t>(std::floor(latestStart)) + 1);
    const double earliest = latestStart - searchLength;
    // Goes backwards to meet the latest crossing first, and ends at 1 before the unsigned index
    // could wrap.
    for (; i >= 1 && static_cast<double>(i) >= earliest; --i) {
        if (!risesAt(samples, i))
            continue;
        const double at = crossingAt(samples, i);
        if (at <= latestStart && at >= earliest)
            return at;
    }
    return std::nullopt;
}

std::optional<double> crossingPeriod(std::span<const float> samples) {
    std::optional<double> first, last;
    int count = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (!risesAt(samples, i))
            continue;
        const double at = crossingAt(samples, i);
        if (!first)
            first = at;
        last = at;
        ++count;
    }
    if (count < 2)
        return std::nullopt;
    // Five crossings enclose four periods, hence count - 1.
    return (*last - *first) / (count - 1);
}

float sampleAt(std::span<const float> samples, double pos) {
    if (pos < 0 || samples.empty())
        return 0.0f;
    const auto i = static_cast<std::size_t>(pos);
    if (i >= samples.size())
        return 0.0f;
    if (i + 1 >= samples.size())
        return samples[i];
    const auto f = static_cast<float>(pos - static_cast<double>(i));
    return samples[i] + (samples[i + 1] - samples[i]) * f;
}

} // namespace tovin
