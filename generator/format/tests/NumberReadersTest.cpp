/*
 * Pins down what the number readers accept, which value they give and which text their errors
 * carry. The strict readers are tested with a table of good texts and a loop over rejected ones
 * that compares the whole message; the lenient ones are tested with odd and oversized input that
 * must still give a value. One test switches the process to a German locale through a helper
 * object, to show that the decimal mark does not depend on it.
 */
#include "NumberReaders.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

namespace tovin {
namespace {

// The expected value is a float, so literals such as 0.1f are rounded to single precision just as
// the result must be.
struct FloatCase {
    std::string text;
    float value;
};

TEST(IntlStrToFloat, ReadsEitherDecimalMark) {
    const FloatCase cases[] = {
        {"1000", 1000.0f}, {"1.5", 1.5f},         {"1,5", 1.5f},   {"-3", -3.0f},
        {"+2.25", 2.25f},  {"22049.9", 22049.9f}, {",5", 0.5f},    {"5.", 5.0f},
        {"1e3", 1000.0f},  {"2,5E-1", 0.25f},     {" 12 ", 12.0f}, {"0.1", 0.1f},
    };
    // Compared exactly, not within a tolerance: a result one float step away fails. The text is
    // printed to identify the case.
    for (const auto& c : cases)
        EXPECT_EQ(IntlStrToFloat(c.text), c.value) << c.text;
}

TEST(IntlStrToFloat, RoundsToSinglePrecision) {
    // 22049.9 is not representable: the result is the nearest single, above 22049.9.
    EXPECT_EQ(IntlStrToFloat("22049.9"), 22049.900390625f);
    // Starts from the long double literal to get the single nearest to 0.1 without a double in
    // between.
    EXPECT_EQ(IntlStrToFloat("0.1"), static_cast<float>(0.1L));
}

TEST(IntlStrToFloat, RejectsUnreadableTextWithThePlatformMessage) {
    // Two marks in one number are refused whichever comes first, so neither "." nor "," can serve
    // as a thousands separator.
    const std::string rejected[] = {
        "",   "abc",  "1.000,5", "1,000.5", "12x", "-",   ".",   "1e",
        "e5", "1..2", "--1",     "0x10",    "inf", "nan", "1e39" /* beyond single precision */};
    for (const auto& text : rejected) {
        try {
            IntlStrToFloat(text);
            // Reached only when nothing was thrown. ADD_FAILURE is not fatal, so the remaining
            // texts are still tried.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid floating point value");
        }
    }
}

// Switches LC_NUMERIC to German (comma as decimal mark) for the test's lifetime. Where the machine has
// no German locale, one is compiled into a temporary folder.
class GermanNumbers {
public:
    GermanNumbers() {
        // A null locale only queries the current one. The name is copied because later setlocale
        // calls may overwrite the returned string.
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        m_saved = previous ? previous : "C";
        if (setGerman())
            return;
        // A writable array, since mkdtemp replaces the X characters in place.
        char folder[] = "/tmp/tovin-locale-XXXXXX";
        if (!mkdtemp(folder))
            return;
        // Stored only once the folder exists; the destructor takes a non-empty m_folder as the
        // sign that there is something to remove.
        m_folder = folder;
        const std::string command =
            "localedef -i de_DE -f UTF-8 " + m_folder + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            // Must come before the second attempt, because setlocale looks for the compiled locale
            // in LOCPATH.
            setenv("LOCPATH", m_folder.c_str(), 1);
            setGerman();
        }
    }
    ~GermanNumbers() {
        // Restores the locale first, then removes the folder the German one may have been loaded
        // from.
        std::setlocale(LC_NUMERIC, m_saved.c_str());
        if (!m_folder.empty()) {
            unsetenv("LOCPATH");
            std::filesystem::remove_all(m_folder);
        }
    }
    bool active() const { return m_active; }

private:
    bool setGerman() {
        // Both conditions are needed: the locale must load, and its decimal mark must really be a
        // comma. Otherwise the test would prove nothing.
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr &&
                   std::localeconv()->decimal_point == std::string(",");
        return m_active;
    }
    std::string m_saved;
    std::string m_folder;
    bool m_active = false;
};

TEST(IntlStrToFloat, IgnoresTheProcessLocale) {
    GermanNumbers german;
    // Skipped rather than passed, so that a machine without the locale does not look like a
    // success.
    if (!german.active())
        GTEST_SKIP() << "no German locale and no localedef to make one";
    ASSERT_EQ(std::strtod("1,5", nullptr), 1.5); // the locale really reads commas now
    EXPECT_EQ(IntlStrToFloat("1.5"), 1.5f);
    EXPECT_EQ(IntlStrToFloat("1,5"), 1.5f);
    EXPECT_EQ(LenientDecimal("12.5"), 12.5);
    // Stops at the comma even though strtod would now read on to 50.5.
    EXPECT_EQ(LenientDecimal("50,5"), 50.0);
    EXPECT_THROW(IntlStrToFloat("1.000,5"), ConversionError);
}

TEST(StrToIntStrict, ReadsWholeNumbersOnly) {
    EXPECT_EQ(StrToIntStrict("100"), 100);
    EXPECT_EQ(StrToIntStrict("-3"), -3);
    EXPECT_EQ(StrToIntStrict("+7"), 7);
    EXPECT_EQ(StrToIntStrict(" 42"), 42);
    EXPECT_EQ(StrToIntStrict("2147483647"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(StrToIntStrict("-2147483648"), std::numeric_limits<std::int32_t>::min());
    // A blank is accepted in front (" 42") but not behind ("42 "). The two values next to the
    // int32 limits must fail, not wrap.
    const std::string rejected[] = {
        "", "50.5", "1e1", "12x", "-", "2147483648", "-2147483649", "99999999999999999999", "42 "};
    for (const auto& text : rejected) {
        try {
            StrToIntStrict(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
        }
    }
}

TEST(LenientWholeNumber, ReadsLeadingDigitsAndNeverThrows) {
    // The lower limit is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // the minus is applied.
    const struct {
        std::string text;
        std::int32_t value;
    } cases[] = {
        {"12", 12},
        {"12x", 12},
        {"-5", -5},
        {"+5", 5},
        {"  7", 7},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"-5x", 5}, // a text that is not a whole number gives its digits without the sign
        {"50.5", 50},
        {"3 ", 3},
        // Beyond the int32 range: clamped, never wrapped.
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999999", -2147483647 - 1},
        {"99999999999999999999999x", 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LenientWholeNumber(c.text), c.value) << "'" << c.text << "'";
}

TEST(LenientDecimal, ReadsPointDecimalsLeniently) {
    // "1ex" gives 1 because an exponent without digits is dropped, and "-12.5x" gives 12.5: as
    // with whole numbers, trailing text costs the sign.
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"50", 50.0}, {"12.5", 12.5}, {"50,5", 50.0}, {"1e2", 100.0}, {"2.5E-1", 0.25}, {"abc", 0.0},
        {"", 0.0},    {"-5", -5.0},   {" 30", 30.0},  {"1ex", 1.0},   {"-12.5x", 12.5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LenientDecimal(c.text), c.value) << "'" << c.text << "'";
    // Huge texts stay finite.
    EXPECT_EQ(LenientDecimal("1e99999"), std::numeric_limits<double>::max());
    // The sign survives the clamping to the largest finite double.
    EXPECT_EQ(LenientDecimal("-1e99999"), -std::numeric_limits<double>::max());
}

} // namespace
} // namespace tovin
