/*
 * Gives the square its sign and the triangle an arcsine built from atan, working in long double
 * between roundings to float.
 */
#include "WaveShapes.h"

#include "EngineMath.h"

#include <cmath>

namespace tovin {

using namespace enginemath;

int sign(double x) {
    return x < 0.0 ? -1 : 1;
}

float triangle(float x) {
    const float s = toSingle(std::sin(static_cast<long double>(x)));
    // A sine rounded to exactly 1 or -1 would make the divisor below zero.
    if (std::fabs(s) == 1.0f)
        return s;
    const long double ls = s;
    return toSingle(2.0L / kPi * std::atan(ls / std::sqrt(1.0L - ls * ls)));
}

} // namespace tovin
