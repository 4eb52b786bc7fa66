#pragma once

// The wave-shape kernels behind FastWave.h. Included by one file per instruction set; everything
// here has internal linkage and uses only compiler built-ins, so no copy compiled for one
// instruction set can stand in for another's.

#include "FastWaveDomain.h"

// Error bounds. u = 2^-53, the unit roundoff of double; every double operation below rounds to
// nearest, so it is exact up to a factor (1 + d), |d| <= u. Compiled with or without FMA
// contraction, the bounds hold (a fused operation rounds once instead of twice).
//
// sin(x), |x| <= kDomain:
//  - k = nearest integer to RN(x / pi); r = (x - k PI_HI) - k PI_LO. PI_HI has 43 significant bits
//    and |k| <= 326, so k PI_HI is exact; x - k PI_HI is exact (k = 0, or |x| >= 1 and both are
//    multiples of 2^-52 with a difference below 2). RN(k PI_LO) is off by < 2^-86, PI_HI + PI_LO
//    misses pi by < 2^-102, the last subtraction rounds once: r = (x - k pi)(1 + d) + e,
//    |d| <= u, |e| <= 2^-85, |r| <= pi/2 (+ 2^-40 when k is off by one at a half turn).
//  - sin x = (-1)^k sin(x - k pi); the sign is exact.
//  - sin r ~ r + r z Q(z), z = r^2, Q the Taylor terms up to r^21: truncation <= r^23 / 23!
//    <= 2^-60 |r|. Horner on z <= 2.47 with 10 coefficients (each rounded: u): |Q^ - Q| <=
//    20 u x sum |c_j| z^(j-1) <= 20 u x 0.19 < 4 u; with the roundings of z, r z, r z Q and the
//    final sum: <= 16 u |r|. The error in r adds <= u |r| + 2^-85 (sin is 1-Lipschitz).
//  - So |result - sin x| <= 17 u |r| + 2^-85, and |r| <= (pi / 2) |sin r|: <= 29 u |result| + 2^-84,
//    below sineErrorBound = 2^-46 |result| + 2^-80 (four times that at least).
//
// triangleOfSine(s), s a float, |s| < 1: (2 / pi) arcsin s = (2 / pi) atan(a / b), a = |s|,
// b = sqrt(1 - s^2):
//  - s^2 is exact (48 bits); 1 - s^2 is exact for |s| >= 1/8 and rounds once otherwise; b is off
//    by <= 1.5 u relative; v = min(a, b) / max(a, b) by <= 3 u relative. atan(v) is then off by
//    <= 3 u atan(v) (as v / (1 + v^2) <= atan v).
//  - v > tan(pi/8): atan v = pi/4 + atan w, w = (v - 1) / (v + 1), |w| <= 0.4143; w is off by
//    <= 4.4 u absolute. Otherwise w = v.
//  - atan w ~ w + w z R(z), z = w^2 <= 0.172, R the Taylor terms up to w^39: truncation <= |w|^41 / 41
//    <= 2^-56 |w|; Horner (19 coefficients): |R^ - R| <= 38 u x 0.373 < 14.2 u; all roundings
//    together <= 4 u |w|.
//  - So atan v is off by <= 7.5 u (absolute) and <= 19 u (relative, as atan v >= pi/8 on the
//    branch with w); pi/2 - atan v (when a > b) by <= 10 u absolute, <= 13 u relative.
//  - The product with 2 / pi adds 1.5 u: <= 21 u |result|, below triangleErrorBound = 2^-46 |result|
//    (six times that).
//
// The straightforward path rounds its extended results (64-bit significands) a few times: its sine
// is within 2^-60 |sin| + 2^-1000 of the true sine, its (2 / pi) atan(s / sqrt(1 - s^2)) within
// 2^-60 of the true value relatively. The amplitude (the engine's scale times a float level) is
// exact in a double on the scales of 8, 16 and 24 bits and of dither (up to 47 bits); on the scale
// of 2^31 - 1 it has up to 55 bits, and its double is within 2^-53 of it, relatively. The margins
// are relative wherever a value grows with the amplitude, so they hold on every scale up to
// kMaxAmplitude. They cover these errors, with the roundings of the checks themselves:
//  - Sample = Round(y): decided when Round(y - m) == Round(y + m), m >= the distance between the
//    double y and the extended product. Round is monotone, so the extended value, which lies in
//    [y - m, y + m], rounds the same way; a value near a half (x.5) fails and falls back.
//  - Square: decided when |sin| > 2^-70, far above both errors, so both sines have the same sign and
//    the extended one does not underflow to a zero when stored as a double.
//  - Triangle: each float store is decided the same way, float(v - m) == float(v + m).

namespace tovin::fastwave {
namespace {

constexpr double kPiHi = 0x1.921fb54442c00p+1;  // pi to 43 bits
constexpr double kPiLo = 0x1.18469898cc517p-43; // pi - kPiHi, rounded
constexpr double kInvPi = 0x1.45f306dc9c883p-2;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kTanEighthPi = 0x1.a827999fcef32p-2;
// Adding and subtracting 1.5 x 2^52 rounds a double below 2^51 to an integer, halves to even.
constexpr double kRoundMagic = 0x1.8p52;

constexpr double factorial(int n) {
    double f = 1.0;
    for (int i = 2; i <= n; ++i)
        f *= i; // exact up to 22!
    return f;
}

// Taylor terms of sin r beyond r, as a polynomial in z = r^2: (-1)^j / (2j + 1)!, j = 1..10.
constexpr double sinTerm(int j) {
    return (j % 2 ? -1.0 : 1.0) / factorial(2 * j + 1);
}

// Taylor terms of atan w beyond w: (-1)^j / (2j + 1), j = 1..19.
constexpr double atanTerm(int j) {
    return (j % 2 ? -1.0 : 1.0) / (2 * j + 1);
}

inline double roundHalfEven(double x) {
    return (x + kRoundMagic) - kRoundMagic;
}

inline double sinKernel(double x) {
    const double k = roundHalfEven(x * kInvPi);
    const double r = (x - k * kPiHi) - k * kPiLo;
    const double odd = k - 2.0 * roundHalfEven(k * 0.5); // -1, 0 or 1
    const double z = r * r;
    double q = sinTerm(10);
    q = q * z + sinTerm(9);
    q = q * z + sinTerm(8);
    q = q * z + sinTerm(7);
    q = q * z + sinTerm(6);
    q = q * z + sinTerm(5);
    q = q * z + sinTerm(4);
    q = q * z + sinTerm(3);
    q = q * z + sinTerm(2);
    q = q * z + sinTerm(1);
    return (1.0 - 2.0 * odd * odd) * (r + r * z * q);
}

inline double atanKernel(double w) {
    const double z = w * w;
    double q = atanTerm(19);
#pragma GCC unroll 18
    for (int j = 18; j >= 1; --j)
        q = q * z + atanTerm(j);
    return w + w * z * q;
}

inline double triangleKernel(double s) {
    const double a = __builtin_fabs(s);
    const double b = __builtin_sqrt(1.0 - s * s);
    // Both quotients and both reductions are computed and one is chosen: no branch in the loop.
    const bool swap = a > b;
    const double v = (swap ? b : a) / (swap ? a : b);
    const double reduced = (v - 1.0) / (v + 1.0);
    const bool reduce = v > kTanEighthPi;
    const double w = reduce ? reduced : v;
    const double theta = (reduce ? kQuarterPi : 0.0) + atanKernel(w);
    const double angle = swap ? kHalfPi - theta : theta;
    return __builtin_copysign(angle, s) * kTwoOverPi;
}

inline bool inDomain(double x) {
    return __builtin_fabs(x) <= kDomain;
}

// Phases outside the domain (and NaN) are computed as 0 and flagged unsure: every value below stays
// finite and small, so its conversions are defined.
inline double domainPhase(double x) {
    return inDomain(x) ? x : 0.0;
}

// 1 when the extended value, within `margin` of y, must round like y, which gives `rounded`.
inline double roundsSurely(double y, double margin, double& rounded) {
    rounded = roundHalfEven(y - margin);
    return rounded == roundHalfEven(y + margin) ? 1.0 : 0.0;
}

inline double flag(bool b) {
    return b ? 1.0 : 0.0;
}

inline void sineBlockImpl(const double* phase, int n, double amplitude, double* value, double* sure) {
    for (int i = 0; i < n; ++i) {
        const double x = phase[i];
        const double y = sinKernel(domainPhase(x)) * amplitude;
        // Relative: fast sine 2^-46, extended sine 2^-60, the amplitude's double 2^-53, the products
        // 2^-53 and 2^-64, the roundings of y -+ m 2^-53: below 2^-45 together. Absolute: the sines
        // next to 0 (2^-84 and 2^-1000) times at most 2^31, and the roundings of y -+ m while
        // |y| < 2^16 (2^-37): below 2^-36.
        const double margin = 0x1p-43 * __builtin_fabs(y) + 0x1p-34;
        double rounded;
        const double decided = roundsSurely(y, margin, rounded);
        value[i] = rounded;
        sure[i] = flag(inDomain(x)) * decided;
    }
}

inline void squareBlockImpl(const double* phase, int n, double plus, double minus, double* value,
                            double* sure) {
    for (int i = 0; i < n; ++i) {
        const double x = phase[i];
        const double s = sinKernel(domainPhase(x));
        value[i] = s < 0.0 ? minus : plus;
        sure[i] = flag(inDomain(x)) * flag(__builtin_fabs(s) > 0x1p-70);
    }
}

inline void triangleBlockImpl(const double* phase, int n, double amplitude, double* value, double* sure) {
    for (int i = 0; i < n; ++i) {
        const double x = phase[i];
        const double xs = static_cast<float>(domainPhase(x)); // the straightforward path takes a float
        // Stage 1: the sine, stored as a float. Fast 2^-46, extended 2^-60, and the roundings of
        // d -+ m (2^-53), all relative, plus the absolute parts.
        const double d = sinKernel(xs);
        const double m1 = 0x1p-44 * __builtin_fabs(d) + 0x1p-78;
        const float sLo = static_cast<float>(d - m1);
        const double sSure = flag(sLo == static_cast<float>(d + m1));
        const double s = sLo;
        // Stage 2: (2 / pi) arcsin s, stored as a float; exactly s at the peaks.
        const double t = triangleKernel(s);
        const double m2 = 0x1p-44 * __builtin_fabs(t);
        const float tLo = static_cast<float>(t - m2);
        const bool peak = __builtin_fabs(s) == 1.0;
        const double tSure = flag(peak || tLo == static_cast<float>(t + m2));
        const double tri = peak ? s : static_cast<double>(tLo);
        // Stage 3: the float times the amplitude rounds once in extended precision (2^-64; exact
        // up to 47-bit amplitudes); the double amplitude (2^-53), the double product (2^-53) and the
        // roundings of y -+ m (2^-53) add below 2^-51, all relative.
        const double y = tri * amplitude;
        const double m3 = 0x1p-50 * __builtin_fabs(y) + 0x1p-35;
        double rounded;
        const double ySure = roundsSurely(y, m3, rounded);
        value[i] = rounded;
        sure[i] = flag(inDomain(x)) * sSure * tSure * ySure;
    }
}

// Sawtooth, rising through 0 at phase 0 and falling back from +1 to -1 at pi: x = phase / pi, the
// value x below 1 and x - 2 from 1 on. The fast x = RN(phase x RN(1 / pi)) lies within 2.1 u |x| of
// phase / pi, the extended one within 2^-62; x - 2 is exact in both (x >= 1). Phases outside 0 to
// 6.28 and those whose x lies within 2^-40 of the fall at 1 (where the two could take different
// sides) are not sure.
inline void sawtoothBlockImpl(const double* phase, int n, double amplitude, double* value, double* sure) {
    for (int i = 0; i < n; ++i) {
        const double p = phase[i];
        const bool inside = p >= 0.0 && p <= 6.28;
        const double x = (inside ? p : 0.0) * kInvPi;
        const double saw = x < 1.0 ? x : x - 2.0;
        // x 2^-51 (x <= 2), the products 2^-53 and 2^-64 relative, the roundings of y -+ m.
        const double y = saw * amplitude;
        const double margin = 0x1p-49 * amplitude + 0x1p-34;
        double rounded;
        const double decided = roundsSurely(y, margin, rounded);
        value[i] = rounded;
        sure[i] = flag(inside) * flag(__builtin_fabs(x - 1.0) > 0x1p-40) * decided;
    }
}

} // namespace
} // namespace tovin::fastwave
