#pragma once

namespace tovin {

// The wave-shape helpers of the sample path: -1 below 0, else 1; and the triangle of the same phase
// as the sine, (2 / pi) x arcsin(sin x), in single precision.
int sign(double x);
float triangle(float x);

} // namespace tovin
