/*
 * Turns frequencies, levels and times into axis ticks and German-style label texts. Both tick
 * builders return ascending values in the axis' own unit, and the number helper supplies the
 * decimal comma for frequencies and times.
 */
#include "AxisLabels.h"

#include "SignalLevels.h"

#include <cmath>

namespace tovin {

namespace {
// A number with a decimal comma and no needless zeros.
QString germanNumber(double value) {
    QString text = QString::number(value, 'g', 6);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}
} // namespace

QString frequencyText(double hz) {
    if (hz >= 1000)
        return germanNumber(hz / 1000) + QStringLiteral(" kHz");
    return germanNumber(std::round(hz)) + QStringLiteral(" Hz");
}

QString decibelText(double db) {
    if (db <= kSilenceDb)
        return QStringLiteral("-∞");
    // Adding zero turns a negative zero into zero.
    const double tenths = std::round(db * 10) / 10 + 0.0;
    return QString::number(tenths, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

std::vector<AxisTick> frequencyTicks(double lowest, double highest) {
    std::vector<AxisTick> ticks;
    for (double decade = 1; decade <= highest; decade *= 10) {
        for (const int step : {1, 2, 3, 4, 5, 6, 7, 8, 9}) {
            const double f = decade * step;
            // The 0.1 % margin keeps a tick that sits on a limit despite rounding errors.
            if (f < lowest * 0.999 || f > highest * 1.001)
                continue;
            const bool labelled = step == 1 || step == 2 || step == 5;
            ticks.push_back({f, labelled, labelled ? frequencyText(f) : QString()});
        }
    }
    return ticks;
}

std::vector<AxisTick> timeTicks(double seconds) {
    static constexpr double steps[] = {0.1, 0.2, 0.5, 1,   2,   5,    10,   15,
                                       30,  60,  120, 300, 600, 1200, 1800, 3600};
    double step = steps[std::size(steps) - 1];
    for (const double s : steps) {
        // Picks the smallest step giving at most ten intervals, hence up to eleven ticks: 45 s
        // gets step 5 (45 / 2 is 22.5, 45 / 5 is 9).
        if (seconds / s <= 10) {
            step = s;
            break;
        }
    }
    while (seconds / step > 10)
        step *= 2;
    std::vector<AxisTick> ticks;
    // Multiplying avoids accumulated error, and the slack keeps the last tick: 3 * 0.1 is slightly
    // above 0.3 in doubles.
    for (int i = 0; i * step <= seconds * 1.0001; ++i)
        ticks.push_back({i * step, true, germanNumber(i * step) + QStringLiteral(" s")});
    return ticks;
}

} // namespace tovin
