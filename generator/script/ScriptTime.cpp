/*
 * Reads a line's playing time and tracks a run's progress from such times. Each lineShown() books
 * the previous line at its full length. The clock's other methods only compute from that state and
 * the time passed in.
 */
#include "ScriptTime.h"

#include "ClockText.h"
#include "NumberReaders.h"
#include "ScriptLines.h"

#include <algorithm>

namespace tovin {

std::optional<double> lineSeconds(const PlayerFieldSlots& fields) {
    const std::string& keyword = fields.field(1);
    if (keyword == "tone" || keyword == "sweep") {
        // Field 1 is the keyword, so "tone 440 1" has its period in field 3 and "sweep 100 1000 2"
        // in field 4.
        const int period = LenientWholeNumber(fields.field(keyword == "tone" ? 3 : 4));
        return period > 0 ? period : 0;
    }
    if (keyword == "delay") {
        try {
            return StrToIntStrict(fields.field(2));
        } catch (const ConversionError&) {
            return std::nullopt;
        }
    }
    return 0.0;
}

void ScriptClock::lineShown(double seconds, double now) {
    if (m_started)
        m_before += m_current;
    m_started = true;
    m_current = std::max(0.0, seconds);
    m_since = now;
}

double ScriptClock::done(double now) const {
    if (!m_started)
        return 0.0;
    // With 3 s before it, a 2 s line shown at 10 gives 4.5 at 11.5 and stays at 5 from 12 on.
    return m_before + std::clamp(now - m_since, 0.0, m_current);
}

std::optional<double> ScriptClock::left(double now) const {
    if (!m_total)
        return std::nullopt;
    return std::max(0.0, *m_total - done(now));
}

std::string ScriptClock::text(double now) const {
    const double d = done(now);
    if (!m_total)
        return clockText(d);
    return clockText(d) + " von " + clockText(*m_total) + ", noch " + countdownText(*left(now));
}

} // namespace tovin
