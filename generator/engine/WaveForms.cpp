#include "WaveForms.h"

#include "EngineMath.h"
#include "FastWave.h"
#include "WaveShapes.h"

#include <array>
#include <cmath>

namespace tovin {

namespace {

using enginemath::roundToInt32;
using enginemath::toDouble;
using enginemath::toSingle;

constexpr double kPiD = 3.14159265358979323846;
constexpr double kSqrtHalf = 0.70710678118654752440;  // a sine's RMS
constexpr double kSqrtThird = 0.57735026918962576451; // a triangle's and a sawtooth's RMS

std::int32_t plainSine(double phase, long double amplitude) {
    return roundToInt32(std::sin(static_cast<long double>(phase)) * amplitude);
}

// +A whenever the sine is 0 or positive.
std::int32_t plainSquare(double phase, long double amplitude) {
    const double sine = toDouble(std::sin(static_cast<long double>(phase)));
    return roundToInt32(sign(sine) * amplitude);
}

std::int32_t plainTriangle(double phase, long double amplitude) {
    return roundToInt32(static_cast<long double>(triangle(toSingle(phase))) * amplitude);
}

// Rising through 0 at phase 0, from -1 at pi to +1 just before it: x / pi over a period from -pi.
std::int32_t plainSawtooth(double phase, long double amplitude) {
    long double x = static_cast<long double>(phase) / enginemath::kPi;
    if (!(x >= 0.0L && x < 2.0L))
        x -= 2.0L * std::floor(x / 2.0L);
    return roundToInt32((x < 1.0L ? x : x - 2.0L) * amplitude);
}

void fastSquare(const double* phase, int n, double amplitude, double* value, double* sure) {
    // Round(+A) and Round(-A) of the straightforward path, from A's double. That is within 2^-53 of
    // A (exact but on the scale of 2^31 - 1); where A could round the other way, every value of the
    // block is left to the straightforward path.
    const long double a = amplitude;
    const long double m = a * 0x1p-52L;
    const double plus = roundToInt32(a);
    const double minus = roundToInt32(-a);
    fastwave::squareBlock(phase, n, plus, minus, value, sure);
    if (roundToInt32(a - m) != roundToInt32(a + m) || roundToInt32(-a - m) != roundToInt32(-a + m))
        for (int i = 0; i < n; ++i)
            sure[i] = 0.0;
}

double sineShape(double phase) {
    return std::sin(phase);
}

double squareShape(double phase) {
    return sign(std::sin(phase));
}

double triangleShape(double phase) {
    return triangle(static_cast<float>(phase));
}

double sawtoothShape(double phase) {
    double x = phase / kPiD;
    if (!(x >= 0.0 && x < 2.0))
        x -= 2.0 * std::floor(x / 2.0);
    return x < 1.0 ? x : x - 2.0;
}

// The square's series sin x + sin 3x / 3 + ...: its fundamental is the set level.
double squareHarmonic(std::int64_t k) {
    return 1.0 / static_cast<double>(k);
}

// The plain triangle's series (8 / pi^2) (sin x - sin 3x / 9 + sin 5x / 25 - ...).
double triangleHarmonic(std::int64_t k) {
    const double kd = static_cast<double>(k);
    return 8.0 / (kPiD * kPiD) * ((((k >> 1) & 1) ? -1.0 : 1.0) / (kd * kd));
}

// The Wilbraham-Gibbs constant, the integral of sin t / t from 0 to pi: no partial sum of
// sin x + sin 2x / 2 + sin 3x / 3 + ... peaks above it, nor any sum of those terms with weights that
// never rise with k.
constexpr double kGibbs = 1.851937051982466;

// The sawtooth's series (2 / pi) (sin x - sin 2x / 2 + sin 3x / 3 - ...), scaled so that its peak
// never exceeds full scale: sin(k (pi - x)) / k summed, over the bound above. Its fundamental sits
// 1.43 dB below the plain sawtooth's 2 / pi.
double sawtoothHarmonic(std::int64_t k) {
    return ((k & 1) ? 1.0 : -1.0) / (static_cast<double>(k) * kGibbs);
}

// Neither plainValue, fastBlock nor shape is asked of a noise.
std::int32_t noPlainValue(double, long double) {
    return 0;
}
void noFastBlock(const double*, int n, double, double* value, double* sure) {
    for (int i = 0; i < n; ++i)
        value[i] = 0.0, sure[i] = 1.0;
}
double noShape(double) {
    return 0.0;
}

// A noise's peak: about four times its RMS, the set level's amplitude (full scale at level 100, where the
// rare sample beyond it is limited).
constexpr double kNoisePeak = 1.0;

// A noise's row: its names, number and block evaluation.
constexpr WaveFormInfo noiseRow(WaveForm wave, int number, const char* noiseName, const char* design,
                                const char* text, const char* glyph,
                                void (*block)(NoiseState&, const NoiseBlockInput&, double*)) {
    return {wave,        number,       noiseName,   design,  text,    glyph, kNoisePeak,
            noise::kRms, noPlainValue, noFastBlock, noShape, nullptr, 0,     block};
}

const std::array<WaveFormInfo, 9> kWaveForms{{
    {WaveForm::Sine, 0, "sine", "Sine", "Sinus", "SINE", 1.0, kSqrtHalf, plainSine, fastwave::sineBlock,
     sineShape, nullptr, 0, nullptr},
    {WaveForm::Square, 1, "square", "Square", "Rechteck", "SQUARE", 1.0, 1.0, plainSquare, fastSquare,
     squareShape, squareHarmonic, 2, nullptr},
    {WaveForm::Triangle, 2, "triangle", "Triangular", "Dreieck", "TRIANGULAR", 1.0, kSqrtThird, plainTriangle,
     fastwave::triangleBlock, triangleShape, triangleHarmonic, 2, nullptr},
    noiseRow(WaveForm::WhiteNoise, 3, "white", "White Noise", "Weiß", "WHITE", noise::whiteBlock),
    noiseRow(WaveForm::PinkNoise, 4, "pink", "Pink Noise", "Rosa", "PINK", noise::pinkBlock),
    noiseRow(WaveForm::BrownNoise, 5, "brown", "Brown Noise", "Braun", "BROWN", noise::brownBlock),
    noiseRow(WaveForm::PeriodicPinkNoise, 6, "pink-periodic", "Periodic Pink Noise", "Rosa period.",
             "PINKPERIODIC", noise::periodicPinkBlock),
    noiseRow(WaveForm::BandNoise, 7, "band-noise", "Band Noise", "Terzband", "BANDNOISE", noise::bandBlock),
    {WaveForm::Sawtooth, 8, "sawtooth", "Sawtooth", "Sägezahn", "SAWTOOTH", 1.0, kSqrtThird, plainSawtooth,
     fastwave::sawtoothBlock, sawtoothShape, sawtoothHarmonic, 1, nullptr},
}};

} // namespace

std::span<const WaveFormInfo> waveForms() {
    return kWaveForms;
}

const WaveFormInfo& waveFormInfo(WaveForm wave) {
    for (const WaveFormInfo& w : kWaveForms) {
        if (w.wave == wave)
            return w;
    }
    return kWaveForms.front();
}

const WaveFormInfo* waveFormWithNumber(int number) {
    for (const WaveFormInfo& w : kWaveForms) {
        if (w.number == number)
            return &w;
    }
    return nullptr;
}

const WaveFormInfo* waveFormNamed(std::string_view commandName) {
    for (const WaveFormInfo& w : kWaveForms) {
        if (commandName == w.commandName)
            return &w;
    }
    return nullptr;
}

} // namespace tovin
