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
constexpr double kSqrtThird = 0.57735026918962576451; // a triangle's RMS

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

// The square's series sin x + sin 3x / 3 + ...: its fundamental is the set level.
double squareHarmonic(std::int64_t k) {
    return 1.0 / static_cast<double>(k);
}

// The plain triangle's series (8 / pi^2) (sin x - sin 3x / 9 + sin 5x / 25 - ...).
double triangleHarmonic(std::int64_t k) {
    const double kd = static_cast<double>(k);
    return 8.0 / (kPiD * kPiD) * ((((k >> 1) & 1) ? -1.0 : 1.0) / (kd * kd));
}

const std::array<WaveFormInfo, 3> kWaveForms{{
    {WaveForm::Sine, 0, "sine", "Sine", "Sinus", "SINE", 1.0, kSqrtHalf, plainSine, fastwave::sineBlock,
     sineShape, nullptr},
    {WaveForm::Square, 1, "square", "Square", "Rechteck", "SQUARE", 1.0, 1.0, plainSquare, fastSquare,
     squareShape, squareHarmonic},
    {WaveForm::Triangle, 2, "triangle", "Triangular", "Dreieck", "TRIANGULAR", 1.0, kSqrtThird, plainTriangle,
     fastwave::triangleBlock, triangleShape, triangleHarmonic},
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
