#pragma once

namespace tovin::fastwave {

// Phases beyond this magnitude (and NaN) are never sure; a running tone keeps its phase within
// 0 to 2 pi plus one step.
inline constexpr double kDomain = 1024.0;

} // namespace tovin::fastwave
