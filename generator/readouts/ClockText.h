#pragma once

#include <string>

namespace tovin {

// The longest time shown (some 32 million years): a longer one is shown as this.
inline constexpr double kLongestClockSeconds = 1e15;

// "0:42", "1:02:05": whole seconds (the fraction dropped), hours only when there are any.
std::string clockText(double seconds);
// A countdown's text: the seconds left rounded up, so it reads 0:00 only at the end.
std::string countdownText(double seconds);

} // namespace tovin
