/*
 * Measures peak and root mean square of a run of samples in decibels.
 */
#include "SignalLevels.h"

#include <algorithm>
#include <cmath>

namespace tovin {

double toDbfs(double amplitude) {
    // An amplitude of 0.5 gives about -6.02; zero never reaches the logarithm.
    return amplitude > 0 ? std::max(kSilenceDb, 20.0 * std::log10(amplitude)) : kSilenceDb;
}

SignalLevels measureLevels(std::span<const float> samples) {
    // Avoids dividing by zero; the defaults already read as silence.
    if (samples.empty())
        return {};
    double peak = 0;
    double sumSquares = 0;
    for (const float s : samples) {
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
        sumSquares += static_cast<double>(s) * s;
    }
    return {toDbfs(peak), toDbfs(std::sqrt(sumSquares / static_cast<double>(samples.size())))};
}

} // namespace tovin
