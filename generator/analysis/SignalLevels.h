#pragma once

#include <span>

namespace tovin {

// Levels in dB relative to full scale (1.0). Silence reads kSilenceDb rather than minus infinity.
inline constexpr double kSilenceDb = -200.0;

double toDbfs(double amplitude);

struct SignalLevels {
    double peakDb = kSilenceDb; // the largest magnitude
    double rmsDb = kSilenceDb;  // the root mean square: a full-scale sine reads -3.01 dBFS
};

SignalLevels measureLevels(std::span<const float> samples);

} // namespace tovin
