#pragma once

#include <optional>
#include <string>

namespace tovin {

class PlayerFieldSlots;

// The seconds one line of a script plays: a tone's or a sweep's period (read as the tone fields read
// it; one that is not positive plays no time), a delay's length; every other line none. Nothing for a
// delay whose length is no whole number (the run ends there).
std::optional<double> lineSeconds(const PlayerFieldSlots& fields);

// How far a run of a script has come, counted in the script's own time: the lines shown before the
// current one whole (a line skipped with Next counts as played), the current one up to its length.
// Gaps between lines that are not gapless and a pause waiting for OK add nothing, so the time done
// ends at the total. Times are seconds of a steady clock.
class ScriptClock {
public:
    // `total`: the script's length as scriptSeconds gives it; none for a script without end.
    explicit ScriptClock(std::optional<double> total) : m_total(total) {}

    // The line whose label is shown now, from `now` on.
    void lineShown(double seconds, double now);

    double done(double now) const;
    std::optional<double> left(double now) const;
    // "0:42 von 3:00, noch 2:18", or "0:42" without a total.
    std::string text(double now) const;

private:
    std::optional<double> m_total;
    double m_before = 0.0;
    double m_current = 0.0;
    double m_since = 0.0;
    bool m_started = false;
};

} // namespace tovin
