#pragma once

#include <optional>

namespace tovin {

// The time left of a playing tone that does not loop, counted from the output's start notification
// (when the tone began to sound) against its period. Times are seconds of a steady clock.
class ToneTimeLeft {
public:
    void started(double now);
    void stopped();

    // Nothing while no tone plays, while it loops, or for a period without length. A tone that
    // looped for a while and then had its loop switched off ends with the period that runs then.
    std::optional<double> secondsLeft(double now, double periodSeconds, bool loop);

private:
    bool m_running = false;
    bool m_looped = false;
    double m_start = 0.0;
};

} // namespace tovin
