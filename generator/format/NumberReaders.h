#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tovin {

// The platform's conversion error, carrying its standard text, e.g.
// "'abc' is not a valid integer value" or "'abc' is not a valid floating point value".
// Thrown by the readers below and caught at the boundary of each event handler.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Frequency and level texts: "." or "," as decimal mark under any locale; single precision.
float IntlStrToFloat(const std::string& text);

// Strict whole number (the platform's string-to-integer conversion); throws ConversionError
// with "'<text>' is not a valid integer value".
std::int32_t StrToIntStrict(const std::string& text);

// Lenient whole number (Pulses, Duration, Amplitude on exit): never throws.
// "12x" -> 12, "-5" -> -5, "abc" -> 0.
std::int32_t LenientWholeNumber(const std::string& text);

// A number written with "." as the only decimal mark (sign and exponent allowed), nothing else in
// the text; false for any other text and beyond single precision. Never throws.
bool TryPointStrToFloat(const std::string& text, float& value);

// Lenient duty cycle: "." the only decimal mark, optional exponent; "50,5" -> 50. Never throws.
double LenientDecimal(const std::string& text);

} // namespace tovin
