#include "Noise.h"

#include "NoiseFilters.h"
#include "PeriodicNoise.h"
#include "SlotKind.h"

#include <array>
#include <cmath>

namespace tovin {

namespace {

using slotloop::Shaped;

std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr double kTailStart = 3.442619855899;
constexpr double kLayerArea = 9.91256303526217e-3;

NoiseRandom::Layers layers() {
    constexpr int n = NoiseRandom::kLayers;
    NoiseRandom::Layers z{};
    double f = std::exp(-0.5 * kTailStart * kTailStart);
    z.x[0] = kLayerArea / f;
    z.x[1] = kTailStart;
    z.x[n] = 0.0;
    for (int i = 2; i < n; ++i) {
        z.x[i] = std::sqrt(-2.0 * std::log(kLayerArea / z.x[i - 1] + f));
        f = std::exp(-0.5 * z.x[i] * z.x[i]);
    }
    for (int i = 0; i < n; ++i)
        z.ratio[i] = z.x[i + 1] / z.x[i];
    return z;
}

} // namespace

const NoiseRandom::Layers NoiseRandom::kZiggurat = layers();

void NoiseRandom::seed(std::uint64_t key) {
    std::uint64_t x = key;
    for (std::uint64_t& s : m_s)
        s = splitmix64(x);
}

double NoiseRandom::tail(bool negative) {
    double x = 0.0, y = 0.0;
    do {
        x = std::log(open()) / kTailStart;
        y = std::log(open());
    } while (-2.0 * y < x * x);
    return negative ? x - kTailStart : kTailStart - x;
}

// The draws outside a layer's core: the bottom layer's tail, or the wedge under the curve.
double NoiseRandom::gaussianEdge(double u, int layer) {
    const Layers& z = kZiggurat;
    for (int i = layer;;) {
        if (__builtin_fabs(u) < z.ratio[i])
            return u * z.x[i];
        if (i == 0)
            return tail(u < 0.0);
        const double x = u * z.x[i];
        const double f0 = std::exp(-0.5 * (z.x[i] * z.x[i] - x * x));
        const double f1 = std::exp(-0.5 * (z.x[i + 1] * z.x[i + 1] - x * x));
        if (f1 + uniform() * (f0 - f1) < 1.0)
            return x;
        const std::uint64_t bits = next();
        u = static_cast<double>(bits >> 11) * 0x1p-52 - 1.0;
        i = static_cast<int>(bits & (kLayers - 1));
    }
}

void NoiseState::restart(const NoiseSeed& seed) {
    *this = NoiseState{};
    from = seed;
    std::uint64_t key = seed.seed;
    key = splitmix64(key) ^ (seed.tone * 0xd1b54a32d192ed03ULL) ^
          (static_cast<std::uint64_t>(seed.channel) * 0x8cb92ba72f3d8dd7ULL);
    random.seed(key);
}

namespace noise {

namespace {

// The partial fractions over a block's draws, P of them (the filter's, and some of nothing): the
// compiler runs them side by side in vectors, each one step per sample.
template <int P>
[[gnu::always_inline]] inline void fractions(const ColourFilter& f, double* st, const std::uint8_t* kind,
                                             int n, double* shape) {
    double s[P], pole[P], residue[P];
    for (int k = 0; k < P; ++k) {
        const bool used = k < f.sections;
        s[k] = used ? st[k] : 0.0;
        pole[k] = used ? f.pole[k] : 0.0;
        residue[k] = used ? f.residue[k] : 0.0;
    }
    for (int i = 0; i < n; ++i) {
        if (kind[i] != Shaped)
            continue;
        const double x = shape[i];
        double sum[4] = {};
#pragma GCC unroll 32
        for (int k = 0; k < P; ++k) {
            s[k] = pole[k] * s[k] + x;
            sum[k % 4] += residue[k] * s[k];
        }
        shape[i] = (f.direct * x + ((sum[0] + sum[1]) + (sum[2] + sum[3]))) * f.gain;
    }
    for (int k = 0; k < f.sections; ++k)
        st[k] = s[k];
}

// Built twice, for any x86-64 and for 256-bit vectors with fused multiply-add (the loader picks one
// by the processor).
__attribute__((target_clones("default", "arch=x86-64-v3"))) void
colourFilterBlock(const ColourFilter& f, double* st, const std::uint8_t* kind, int n, double* shape) {
    static_assert(kMaxColourSections <= 20);
    if (f.sections <= 8)
        fractions<8>(f, st, kind, n, shape);
    else if (f.sections <= 12)
        fractions<12>(f, st, kind, n, shape);
    else if (f.sections <= 16)
        fractions<16>(f, st, kind, n, shape);
    else
        fractions<20>(f, st, kind, n, shape);
}

void colouredBlock(NoiseState& noise, const NoiseBlockInput& in, double* shape, NoiseColour colour) {
    const bool designed = noise.colour && noise.colour->fs == in.fs && noise.colour->colour == colour;
    const ColourFilter& f = designed ? *noise.colour : colourFilter(colour, in.fs);
    if (noise.colour != &f) {
        // Another colour or rate: the filter starts from rest.
        noise.colour = &f;
        for (double& v : noise.colourState)
            v = 0.0;
    }
    // The draws first, then the filter: each loop keeps its own work in flight.
    for (int i = 0; i < in.n; ++i)
        shape[i] = in.kind[i] == Shaped ? noise.random.gaussian() : 0.0;
    colourFilterBlock(f, noise.colourState, in.kind, in.n, shape);
}

// The band's low-pass: a second-order Butterworth (bilinear) at half the width of a third of an
// octave around `ratio`, and the scale that gives the two noises together the noises' RMS.
void designBand(NoiseState& noise, double ratio) {
    const double width = ratio * (std::exp2(1.0 / 6.0) - std::exp2(-1.0 / 6.0));
    const double k = std::tan(3.14159265358979323846 * std::min(0.5 * width, 0.24));
    const double norm = 1.0 / (1.0 + std::sqrt(2.0) * k + k * k);
    const double b0 = k * k * norm, b1 = 2.0 * b0, b2 = b0;
    const double a1 = 2.0 * (k * k - 1.0) * norm;
    const double a2 = (1.0 - std::sqrt(2.0) * k + k * k) * norm;
    // The power of white noise through it (the integral of |H|^2 for a second-order section).
    const double big0 = b0 * b0 + b1 * b1 + b2 * b2, big1 = 2.0 * (b0 * b1 + b1 * b2), big2 = 2.0 * b0 * b2;
    const double e1 = 1.0 + a2;
    const double power =
        (big0 * e1 - big1 * a1 + big2 * (a1 * a1 - a2 * e1)) / ((1.0 - a2 * a2) * e1 - (a1 - a1 * a2) * a1);
    noise.bandRatio = ratio;
    noise.bandB0 = b0;
    noise.bandA1 = a1;
    noise.bandA2 = a2;
    // A tone of no frequency (or none that a recompute has set) has no band: silence.
    noise.bandScale = power > 0.0 && std::isfinite(power) ? kRms / std::sqrt(power) : 0.0;
}

// One step of the low-pass (transposed direct form II; b1 = 2 b0, b2 = b0).
inline double lowPass(double x, double* s, double b0, double a1, double a2) {
    const double y = b0 * x + s[0];
    s[0] = 2.0 * b0 * x - a1 * y + s[1];
    s[1] = b0 * x - a2 * y;
    return y;
}

} // namespace

void whiteBlock(NoiseState& noise, const NoiseBlockInput& in, double* shape) {
    for (int i = 0; i < in.n; ++i)
        shape[i] = in.kind[i] == Shaped ? noise.random.gaussian() * kRms : 0.0;
}

void pinkBlock(NoiseState& noise, const NoiseBlockInput& in, double* shape) {
    colouredBlock(noise, in, shape, NoiseColour::Pink);
}

void brownBlock(NoiseState& noise, const NoiseBlockInput& in, double* shape) {
    colouredBlock(noise, in, shape, NoiseColour::Brown);
}

void periodicPinkBlock(NoiseState& noise, const NoiseBlockInput& in, double* shape) {
    if (!noise.periodic)
        noise.periodic = periodicPinkTable(noise.from.seed, noise.from.channel);
    for (int i = 0; i < in.n; ++i) {
        if (in.kind[i] != Shaped) {
            shape[i] = 0.0;
            continue;
        }
        shape[i] = noise.periodic[noise.periodicAt] * kRms;
        noise.periodicAt = (noise.periodicAt + 1) % kPeriodicLength;
    }
}

// Noise in and in quadrature with the tone, each low-passed to half the band's width: their sum is
// noise a third of an octave wide centred on the tone's frequency, which follows a sweep sample
// by sample; the band's width follows it block by block.
void bandBlock(NoiseState& noise, const NoiseBlockInput& in, double* shape) {
    const double ratio = std::isfinite(in.ratio) ? std::fabs(in.ratio) : 0.0;
    if (!(std::fabs(ratio - noise.bandRatio) <= 1e-3 * ratio))
        designBand(noise, ratio);
    const double b0 = noise.bandB0, a1 = noise.bandA1, a2 = noise.bandA2, scale = noise.bandScale;
    for (int i = 0; i < in.n; ++i) {
        if (in.kind[i] != Shaped) {
            shape[i] = 0.0;
            continue;
        }
        const double inPhase = lowPass(noise.random.gaussian(), noise.bandI, b0, a1, a2);
        const double quadrature = lowPass(noise.random.gaussian(), noise.bandQ, b0, a1, a2);
        const double p = in.phase[i];
        shape[i] = (inPhase * std::cos(p) + quadrature * std::sin(p)) * scale;
    }
}

} // namespace noise

} // namespace tovin
