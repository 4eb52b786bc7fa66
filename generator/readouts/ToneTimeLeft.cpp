/*
 * Subtracts the time since the start from the period, and remembers a loop seen on the way until
 * the next start.
 */
#include "ToneTimeLeft.h"

#include <algorithm>
#include <cmath>

namespace tovin {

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
    // The negated comparison turns away NaN as well as zero and negative periods.
    if (!(periodSeconds > 0.0))
        return std::nullopt;
    double elapsed = std::max(0.0, now - m_start);
    // After a loop only the running period counts: 7.2 s into periods of 3 s is 1.2 s, leaving 1.8
    // s.
    if (m_looped)
        elapsed = std::fmod(elapsed, periodSeconds);
    return std::max(0.0, periodSeconds - elapsed);
}

} // namespace tovin
