#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace tovin::enginemath {

// Signal arithmetic runs in long double (80-bit on x86-64) and is rounded only where a value is
// stored into a narrower field. The stores saturate instead of leaving the range of the field, so a
// runaway sweep or a huge field text never hits an out-of-range conversion.

inline constexpr long double kPi = std::numbers::pi_v<long double>;
inline constexpr long double kTwoPi = 2.0L * kPi;

inline float toSingle(long double x) {
    if (x > FLT_MAX)
        return FLT_MAX;
    if (x < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(x); // NaN passes through unchanged
}

inline double toDouble(long double x) {
    if (x > DBL_MAX)
        return DBL_MAX;
    if (x < -DBL_MAX)
        return -DBL_MAX;
    return static_cast<double>(x);
}

inline std::int32_t clampToInt32(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Round: nearest integer, halves to even (the default rounding mode). Saturates to the int32 range;
// NaN gives 0.
inline std::int32_t roundToInt32(long double x) {
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0L)
        return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0L)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::nearbyint(x));
}

} // namespace tovin::enginemath
