#include "NumberReaders.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tovin {

namespace {

// Results saturate instead of leaving the range of their type (as the engine's stores do).
std::int32_t saturatedInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
double saturatedDouble(long double x) {
    return std::isnan(x) ? static_cast<double>(x)
                         : static_cast<double>(std::clamp<long double>(x, -DBL_MAX, DBL_MAX));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A "C" locale of our own: the texts use "." once the marks are unified, whatever the process
// locale says.
locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

long double parseCanonical(const std::string& text) {
    errno = 0;
    return strtold_l(text.c_str(), nullptr, cLocale());
}

// Length of the longest prefix of text[pos..] that is an optionally signed decimal number with "."
// as mark and an optional exponent (an exponent without digits is not part of it); 0 when there is
// none.
std::size_t scanDecimal(const std::string& text, std::size_t pos) {
    std::size_t i = pos;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            end = j;
        }
    }
    return end - pos;
}

std::size_t skipBlanks(const std::string& text, std::size_t pos = 0) {
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    return pos;
}

} // namespace

float IntlStrToFloat(const std::string& text) {
    const auto fail = [&text]() {
        return ConversionError("'" + text + "' is not a valid floating point value");
    };
    // Either mark is taken as the decimal mark; two marks (1.000,5) leave an unreadable text.
    std::string unified = text;
    for (char& c : unified) {
        if (c == ',')
            c = '.';
    }
    const std::size_t start = skipBlanks(unified);
    const std::size_t len = scanDecimal(unified, start);
    if (len == 0 || skipBlanks(unified, start + len) != unified.size())
        throw fail();
    const long double value = parseCanonical(unified.substr(start, len));
    // Beyond single precision the value cannot be stored: unreadable, so callers repair it.
    if (std::isinf(value) || value > FLT_MAX || value < -FLT_MAX)
        throw fail();
    return static_cast<float>(value);
}

bool TryPointStrToFloat(const std::string& text, float& value) {
    const std::size_t len = scanDecimal(text, 0);
    if (len == 0 || len != text.size())
        return false;
    const long double v = parseCanonical(text);
    if (std::isinf(v) || v > FLT_MAX || v < -FLT_MAX)
        return false;
    value = static_cast<float>(v);
    return true;
}

std::int32_t StrToIntStrict(const std::string& text) {
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t firstDigit = i;
    std::int64_t magnitude = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > 2147483648LL)
            break;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (i == firstDigit || i != text.size() || value > 2147483647LL || value < -2147483648LL)
        throw ConversionError("'" + text + "' is not a valid integer value");
    return static_cast<std::int32_t>(value);
}

std::int32_t LenientWholeNumber(const std::string& text) {
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t magnitude = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        // Saturate well before int64 overflow; the result is clamped to int32 below.
        if (magnitude <= 2147483648LL)
            magnitude = magnitude * 10 + (text[i] - '0');
    }
    // A text with something after the digits gives the digits alone, without the sign.
    if (i != text.size())
        negative = false;
    return saturatedInt32(negative ? -magnitude : magnitude);
}

double LenientDecimal(const std::string& text) {
    const std::size_t start = skipBlanks(text);
    const std::size_t len = scanDecimal(text, start);
    if (len == 0)
        return 0.0;
    std::string number = text.substr(start, len);
    // As with whole numbers, a text that is not a number throughout gives its leading number unsigned.
    if (start + len != text.size() && (number[0] == '-' || number[0] == '+'))
        number.erase(0, 1);
    return saturatedDouble(parseCanonical(number));
}

} // namespace tovin
