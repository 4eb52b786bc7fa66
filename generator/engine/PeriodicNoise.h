#pragma once

#include <cstdint>

namespace tovin {

// The period of the periodic pink noise, in samples: an analyser whose FFT has this length sees
// its spectrum without averaging.
inline constexpr int kPeriodicLength = 65536;

// One period of periodic pink noise for a channel (0 left, 1 right) of a seed: in every bin k of the
// period (1 to kPeriodicLength / 2) a power of exactly 1 / k, at a random phase, and nothing at 0 Hz;
// RMS 1. The phases start random; a few rounds of limiting the peaks and setting every bin's power
// back lower the peaks, so that the noise at its level limits no sample. The right channel's phases
// are drawn apart from the left's, then its lowest bins are turned so that the two channels'
// correlation over the period is 0. Built with FFTW at its first use and kept for the whole run.
const double* periodicPinkTable(std::uint64_t seed, int channel);

} // namespace tovin
