#pragma once

namespace tovin::fastwave {

// Phases beyond this magnitude (and NaN) are never sure; a running tone keeps its phase within
// 0 to 2 pi plus one step.
inline constexpr double kDomain = 1024.0;

// The largest amplitude the bounds cover: the widest scale's full scale, 2^31 - 1. Every value then
// fits a 32-bit whole number, and every scale's amplitude lies within 2^-53 of its double.
inline constexpr long double kMaxAmplitude = 2147483647.0L;

} // namespace tovin::fastwave
