#pragma once

// fastwave: the wave shapes in double precision, over a block of phases at once (the loops
// vectorise). Each result comes with a flag `sure`: set when the value is proven equal to the
// straightforward extended computation of the sample path (samplesteps::waveValue); clear when the
// scaled value lies too close to a rounding boundary (or the sine too close to 0 for the square, or
// the phase is outside kDomain) for the double computation to decide, and the caller then computes
// that one sample the straightforward way. FastWave.cpp gives the error bounds behind the flags.

#include "FastWaveDomain.h"

namespace tovin::fastwave {

// Sine of x for |x| <= kDomain, within sineErrorBound(result) of the true sine.
double sin(double x);
// The bound proven for sin(): |sin(x) - true sine| <= sineErrorBound(sin(x)).
double sineErrorBound(double result);

// (2 / pi) x arcsin(s) for a float s in -1 to 1, within triangleErrorBound(result) of the true value.
double triangleOfSine(double s);
double triangleErrorBound(double result);

// Each block function takes n phases and gives for each the sample value (a whole number, as a
// double) and whether it is sure (1.0) or must be computed the straightforward way (0.0).
// amplitude: the engine's scale x AmpFactor as a double (within 2^-53 of it), 0 to kMaxAmplitude.
void sineBlock(const double* phase, int n, double amplitude, double* value, double* sure);
// plus, minus: Round(+amplitude) and Round(-amplitude) of the straightforward path.
void squareBlock(const double* phase, int n, double plus, double minus, double* value, double* sure);
void triangleBlock(const double* phase, int n, double amplitude, double* value, double* sure);
// The rising sawtooth of the same phase: x / pi - 2 x floor((x / pi + 1) / 2), -1 to 1.
void sawtoothBlock(const double* phase, int n, double amplitude, double* value, double* sure);

// The two builds of the block functions the three above choose from, by the processor: for any
// x86-64, and for 256-bit vectors with fused multiply-add (only where wideVectorsAvailable()).
bool wideVectorsAvailable();
namespace generic {
void sineBlock(const double* phase, int n, double amplitude, double* value, double* sure);
void squareBlock(const double* phase, int n, double plus, double minus, double* value, double* sure);
void triangleBlock(const double* phase, int n, double amplitude, double* value, double* sure);
} // namespace generic
namespace wide {
void sineBlock(const double* phase, int n, double amplitude, double* value, double* sure);
void squareBlock(const double* phase, int n, double plus, double minus, double* value, double* sure);
void triangleBlock(const double* phase, int n, double amplitude, double* value, double* sure);
} // namespace wide

} // namespace tovin::fastwave
