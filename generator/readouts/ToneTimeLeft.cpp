#include "ToneTimeLeft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tovin {

std::string clockText(double seconds) {
    const long long whole = static_cast<long long>(std::floor(std::clamp(seconds, 0.0, 1e15)));
    char text[48];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

std::string countdownText(double seconds) {
    return clockText(std::ceil(std::clamp(seconds, 0.0, 1e15)));
}

void ToneTimeLeft::started(double now) {
    m_running = true;
    m_looped = false;
    m_start = now;
}

void ToneTimeLeft::stopped() {
    m_running = false;
}

std::optional<double> ToneTimeLeft::secondsLeft(double now, double periodSeconds, bool loop) {
    if (!m_running)
        return std::nullopt;
    if (loop) {
        m_looped = true;
        return std::nullopt;
    }
    if (!(periodSeconds > 0.0))
        return std::nullopt;
    double elapsed = std::max(0.0, now - m_start);
    if (m_looped)
        elapsed = std::fmod(elapsed, periodSeconds);
    return std::max(0.0, periodSeconds - elapsed);
}

} // namespace tovin
