#pragma once

#include <cstdint>

namespace tovin {

// The clean-signal options, all off by default. With every option off the fill takes its plain path
// and every sample stays as it always was.
struct SignalOptions {
    int rampMs = 0;           // raised-cosine edges of this many ms (1 to 50); 0: hard edges
    bool exactLength = false; // a tone of N s lasts exactly N x Fs samples
    bool bandLimited = false; // square and triangle without harmonics above Fs / 2
    // Triangular dither of +-1 step before the samples are rounded to 8 or 16 bits (the wider
    // resolutions take none); the noise starts from `seed` with every tone, so a render is the same
    // every time.
    bool dither = false;
    std::uint64_t seed = kDefaultSeed;

    static constexpr int kMinRampMs = 1;
    static constexpr int kMaxRampMs = 50;
    static constexpr std::uint64_t kDefaultSeed = 1;

    // The options the clean fill applies (dither acts where the samples are encoded).
    bool any() const { return rampMs > 0 || exactLength || bandLimited; }
    bool operator==(const SignalOptions&) const = default;
};

// What the clean fill carries from one buffer to the next. Switching on starts it afresh.
struct SignalShaping {
    std::int64_t sinceStart = 0; // slots filled since switching on
    std::int32_t firstRound = 0; // buffers the output plays whole when it starts (0: unknown)
    std::int32_t fills = 0;      // buffers filled since switching on
    bool levelSet = false;       // level and glide hold values of this playback
    double level = 1.0;          // the level applied to the last sample
    double glideFrom = 1.0;
    double glideTo = 1.0;
    std::int64_t glidePos = 0;
};

} // namespace tovin
