#pragma once

// The noises: a seeded generator of Gaussian white noise per voice and the filters and table that
// colour it. Noise is no function of the phase: each voice carries a NoiseState in its engine state,
// which starts afresh when a tone begins and steps once for every sample that sounds.

#include <cstdint>

namespace tovin {

// The seed a render and --play use unless --seed names another (the clean-signal options' seed,
// which the dither takes too): the same script gives the same noise every time.
inline constexpr std::uint64_t kDefaultNoiseSeed = 1;

// Where a voice's noise comes from: the seed, the number of the tone since the generator started (so
// each tone of a script gets noise of its own, and a render stays the same every time) and the
// channel (each ear its own noise).
struct NoiseSeed {
    std::uint64_t seed = kDefaultNoiseSeed;
    std::uint64_t tone = 0;
    int channel = 0;
};

// Uniform 64-bit numbers (xoshiro256**, seeded through splitmix64) and Gaussian ones from them
// (the ziggurat of 128 layers; its 7 layer bits and the 53 bits of the value are distinct bits of
// one draw).
class NoiseRandom {
public:
    void seed(std::uint64_t key);
    std::uint64_t next() {
        const std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
        const std::uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }
    // In [0, 1), and in (0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    double open() { return (static_cast<double>(next() >> 11) + 0.5) * 0x1p-53; }
    // Mean 0, variance 1. Nearly every draw ends in the first test; the rest in gaussianEdge().
    double gaussian() {
        const std::uint64_t bits = next();
        const double u = static_cast<double>(bits >> 11) * 0x1p-52 - 1.0; // -1 to 1
        const int i = static_cast<int>(bits & (kLayers - 1));
        if (__builtin_fabs(u) < kZiggurat.ratio[i])
            return u * kZiggurat.x[i];
        return gaussianEdge(u, i);
    }

    // The ziggurat's layers (Marsaglia and Tsang, as Doornik computes them): x[i] the right edge of
    // layer i, ratio[i] = x[i + 1] / x[i] the share of a layer that lies wholly under the curve.
    static constexpr int kLayers = 128;
    struct Layers {
        double x[kLayers + 1];
        double ratio[kLayers];
    };
    static const Layers kZiggurat;

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    double gaussianEdge(double u, int layer);
    double tail(bool negative);
    std::uint64_t m_s[4] = {1, 2, 3, 4};
};

// The most first-order sections a colouring filter has (one per 2.5 octaves from 3 Hz to the
// sample rate: 14 at 384000 samples/s).
inline constexpr int kMaxColourSections = 20;
struct ColourFilter;

struct NoiseState {
    NoiseSeed from;
    NoiseRandom random;
    // Pink or brown: the filter designed for the rate, and the state of each of its partial fractions.
    const ColourFilter* colour = nullptr;
    double colourState[kMaxColourSections] = {};
    // The periodic pink: its table (one period, kept for the whole run) and the place in it.
    const double* periodic = nullptr;
    std::uint32_t periodicAt = 0;
    // Band noise: two low-pass noises (in phase and in quadrature with the tone) and the filter
    // they share, designed for the frequency `bandRatio` (cycles per sample).
    double bandRatio = -1.0;
    double bandB0 = 0.0, bandA1 = 0.0, bandA2 = 0.0, bandScale = 0.0;
    double bandI[2] = {}, bandQ[2] = {};

    void restart(const NoiseSeed& seed);
};

// What a noise's block evaluation gets: the slots of one block of the slot loop.
struct NoiseBlockInput {
    std::int32_t fs = 0;
    const std::uint8_t* kind = nullptr; // each slot's slotloop::SlotKind: only Shaped slots draw a value
    const double* phase = nullptr;      // each slot's phase: band noise is centred on the tone
    double ratio = 0.0;                 // the tone's frequency now, in cycles per sample
    int n = 0;
};

namespace noise {

// Every noise at full level has this RMS: -12 dBFS, so a Gaussian's peaks (four times the RMS)
// stay within full scale but for about one sample in 16000.
inline constexpr double kRms = 0.25118864315095801; // 10^(-12 / 20)

// The shape (RMS kRms, before any limit) of each Shaped slot of a block; 0 for the others. Each
// Shaped slot steps the voice's noise once.
void whiteBlock(NoiseState& noise, const NoiseBlockInput& in, double* shape);
void pinkBlock(NoiseState& noise, const NoiseBlockInput& in, double* shape);
void brownBlock(NoiseState& noise, const NoiseBlockInput& in, double* shape);
void periodicPinkBlock(NoiseState& noise, const NoiseBlockInput& in, double* shape);
void bandBlock(NoiseState& noise, const NoiseBlockInput& in, double* shape);

// One noise value on the scale `amplitude` (full scale x level, exact in a double): limited to
// +-`full`, the scale's full scale, so no sample ever wraps around (each limited one is counted), and
// rounded, halves to even.
inline std::int32_t limitedValue(double shape, double amplitude, std::int32_t full, std::int64_t& limited) {
    double v = shape * amplitude;
    const double top = full;
    if (v > top || v < -top) {
        v = v > top ? top : -top;
        ++limited;
    } else if (v != v) {
        v = 0.0; // no number: nothing to play
    }
    // Adding and subtracting 1.5 x 2^52 rounds to a whole number, halves to even.
    return static_cast<std::int32_t>((v + 0x1.8p52) - 0x1.8p52);
}

} // namespace noise

} // namespace tovin
