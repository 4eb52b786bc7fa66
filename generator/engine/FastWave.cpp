/*
 * Computes sine and triangle values in double precision one at a time, and whole blocks of phases
 * for sine, square, triangle and sawtooth. Three of the block functions choose between a
 * wide-vector and a generic version at run time. The fill recomputes a slot through plainValue
 * when its `sure` comes out zero.
 */
#include "FastWave.h"

#include "FastWaveKernels.h"

#include <cmath>

namespace tovin::fastwave {

double sin(double x) {
    return sinKernel(x);
}

// The absolute term keeps the bound above zero where the result is 0: there it is 2^-80.
double sineErrorBound(double result) {
    return 0x1p-46 * std::fabs(result) + 0x1p-80;
}

double triangleOfSine(double s) {
    return triangleKernel(s);
}

// Purely relative, unlike the sine's: a result of 0 gives a bound of 0.
double triangleErrorBound(double result) {
    return 0x1p-46 * std::fabs(result);
}

namespace generic {

void sineBlock(const double* phase, int n, double amplitude, double* value, double* sure) {
    sineBlockImpl(phase, n, amplitude, value, sure);
}

void squareBlock(const double* phase, int n, double plus, double minus, double* value, double* sure) {
    squareBlockImpl(phase, n, plus, minus, value, sure);
}

void triangleBlock(const double* phase, int n, double amplitude, double* value, double* sure) {
    triangleBlockImpl(phase, n, amplitude, value, sure);
}

} // namespace generic

// Does not consult wideVectorsAvailable, unlike the other three.
void sawtoothBlock(const double* phase, int n, double amplitude, double* value, double* sure) {
    sawtoothBlockImpl(phase, n, amplitude, value, sure);
}

bool wideVectorsAvailable() {
    // Queried once, on the first call; a processor with only one of the two features gets the
    // generic versions.
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return available;
}

void sineBlock(const double* phase, int n, double amplitude, double* value, double* sure) {
    if (wideVectorsAvailable())
        wide::sineBlock(phase, n, amplitude, value, sure);
    else
        generic::sineBlock(phase, n, amplitude, value, sure);
}

void squareBlock(const double* phase, int n, double plus, double minus, double* value, double* sure) {
    if (wideVectorsAvailable())
        wide::squareBlock(phase, n, plus, minus, value, sure);
    else
        generic::squareBlock(phase, n, plus, minus, value, sure);
}

void triangleBlock(const double* phase, int n, double amplitude, double* value, double* sure) {
    if (wideVectorsAvailable())
        wide::triangleBlock(phase, n, amplitude, value, sure);
    else
        generic::triangleBlock(phase, n, amplitude, value, sure);
}

} // namespace tovin::fastwave
