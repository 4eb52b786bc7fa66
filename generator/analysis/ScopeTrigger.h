#pragma once

#include <optional>
#include <span>

namespace tovin {

// The oscilloscope's trigger: the last rising zero crossing (a sample below zero followed by one at
// or above it) that starts at or before `latestStart`, at most `searchLength` samples earlier. The
// position is fractional, found by linear interpolation between the two samples, so a steady tone
// whose period is no whole number of samples still stands still. Nothing when there is none (a
// silent or offset signal): the picture then runs free.
std::optional<double> risingZeroCrossing(std::span<const float> samples, double latestStart,
                                         int searchLength);

// The mean distance between rising zero crossings in `samples`, or nothing with fewer than two.
std::optional<double> crossingPeriod(std::span<const float> samples);

// The value at fractional position `pos` by linear interpolation (0 outside the samples).
float sampleAt(std::span<const float> samples, double pos);

} // namespace tovin
