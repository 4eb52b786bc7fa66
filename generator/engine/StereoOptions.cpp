/*
 * Converts routes and beats between text and values without floating point or kept state. Text
 * that beatText writes for a beat within the limit reads back through beatFromText as the same
 * number, sign and hundredths included. Both readers answer text they do not accept with nullopt,
 * so bad text stays distinct from a beat of zero.
 */
#include "StereoOptions.h"

#include <cstdlib>

namespace tovin {

const char* routeName(StereoRoute route) {
    switch (route) {
    case StereoRoute::Left:
        return "left";
    case StereoRoute::Right:
        return "right";
    case StereoRoute::Both:
        break;
    }
    return "both";
}

std::optional<StereoRoute> routeFromName(const std::string& name) {
    // Comparing with routeName's own words keeps both directions in step; the match is exact, so
    // "Left" is refused.
    for (StereoRoute route : {StereoRoute::Both, StereoRoute::Left, StereoRoute::Right})
        if (name == routeName(route))
            return route;
    return std::nullopt;
}

std::optional<int> beatFromText(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    if (!digit(i))
        return std::nullopt;
    long whole = 0;
    for (; digit(i); ++i) {
        whole = whole * 10 + (text[i] - '0');
        // Checked at each digit so that a long number cannot overflow; "100.01" passes here and
        // fails the limit below as 10001.
        if (whole > 100)
            return std::nullopt;
    }
    long cents = 0;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        int decimals = 0;
        for (; digit(i); ++i, ++decimals) {
            if (decimals == 2)
                return std::nullopt; // finer than 0.01 Hz
            cents += (text[i] - '0') * (decimals == 0 ? 10 : 1);
        }
        if (decimals == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    const long value = whole * 100 + cents;
    if (value > StereoOptions::kMaxBeatCentiHz)
        return std::nullopt;
    return static_cast<int>(negative ? -value : value);
}

std::string beatText(int centiHz) {
    const int magnitude = std::abs(centiHz);
    // The sign comes from centiHz because -50 / 100 is 0 and would lose it: -50 gives "-0.5".
    std::string text = (centiHz < 0 ? "-" : "") + std::to_string(magnitude / 100);
    const int cents = magnitude % 100;
    if (cents != 0) {
        text += '.';
        text += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0)
            text += static_cast<char>('0' + cents % 10);
    }
    return text;
}

} // namespace tovin
