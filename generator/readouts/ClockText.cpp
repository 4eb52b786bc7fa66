/*
 * Turns seconds into clock texts; the countdown rounds up first and then takes the same path, so
 * 59.2 seconds left read 1:00.
 */
#include "ClockText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tovin {

std::string clockText(double seconds) {
    // Clamping before the cast keeps the value within long long and makes negative times read
    // 0:00.
    const long long whole =
        static_cast<long long>(std::floor(std::clamp(seconds, 0.0, kLongestClockSeconds)));
    char text[48];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

std::string countdownText(double seconds) {
    return clockText(std::ceil(std::clamp(seconds, 0.0, kLongestClockSeconds)));
}

} // namespace tovin
