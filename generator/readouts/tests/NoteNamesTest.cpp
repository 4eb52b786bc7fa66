// Note names: the nearest note of a frequency, a typed note's frequency, and the round trip.
#include "NoteNames.h"

#include "NumberReaders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tovin {
namespace {

// Positive when `a` is the higher one; an octave, 880 against 440, is 1200.
double centsBetween(double a, double b) {
    return 1200.0 * std::log2(a / b);
}

// 1000 Hz lies 14.21 semitones above A4 at 440: the nearest note is 14 up, B5, and the remaining
// 0.21 gives +21 ct. With A4 at 415 Hz, 440 Hz is 101 cents higher and so reads as A#4 +1 ct.
TEST(NoteNames, TheNearestNoteAndItsDeviation) {
    const struct {
        double hz;
        double a4;
        const char* text;
    } cases[] = {
        {440.0, 440.0, "A4"},
        {261.6256, 440.0, "C4"},
        {1000.0, 440.0, "B5 +21 ct"},
        {554.3653 * std::pow(2.0, 12.0 / 1200.0), 440.0, "C#5 +12 ct"},
        {523.2511 * std::pow(2.0, -12.0 / 1200.0), 440.0, "C5 -12 ct"},
        {27.5, 440.0, "A0"},
        {16.3516, 440.0, "C0"},
        {8.1758, 440.0, "C-1"},
        {415.0, 415.0, "A4"},
        {440.0, 415.0, "A#4 +1 ct"},
        {466.0, 466.0, "A4"},
        {20000.0, 440.0, "D#10 +8 ct"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(noteText(c.hz, c.a4), c.text) << c.hz << " Hz at A4 = " << c.a4;
    // Zero, negative and NaN have no usable logarithm, so the text stays empty.
    EXPECT_EQ(noteText(0.0), "");
    EXPECT_EQ(noteText(-5.0), "");
    EXPECT_EQ(noteText(std::nan("")), "");
}

// In "bb3" the first b is the letter and the second the flat. The deviation needs its sign but not
// its unit, and may have a fraction although noteText writes whole cents. Beyond 50 cents another
// note would be nearer, so +60 is refused.
TEST(NoteNames, TypedNotes) {
    const struct {
        const char* text;
        double hz; // 0: not a note
    } cases[] = {
        {"A4", 440.0},
        {"a4", 440.0},
        {" A4 ", 440.0},
        {"c#5", 554.3653},
        {"C\u266f5", 554.3653},
        {"Bb3", 233.0819},
        {"B\u266d3", 233.0819},
        {"bb3", 233.0819},
        {"H4", 493.8833},
        {"B4", 493.8833},
        {"C-1", 8.1758},
        {"A4 +12 ct", 440.0 * std::pow(2.0, 12.0 / 1200.0)},
        {"A4 -12ct", 440.0 * std::pow(2.0, -12.0 / 1200.0)},
        {"A4 +12 cent", 440.0 * std::pow(2.0, 12.0 / 1200.0)},
        {"A4 +12", 440.0 * std::pow(2.0, 12.0 / 1200.0)},
        {"A4 +3,5 ct", 440.0 * std::pow(2.0, 3.5 / 1200.0)},
        {"A", 0},
        {"C#", 0},
        {"X4", 0},
        {"A44", 0},
        {"A11", 0},
        {"A4 +60 ct", 0},
        {"A4 12 ct", 0},
        {"A4x", 0},
        {"1000", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        const std::optional<double> hz = noteFrequency(c.text);
        if (c.hz == 0) {
            EXPECT_FALSE(hz) << c.text;
        } else {
            // ASSERT leaves the test here, so an empty result is never dereferenced below.
            ASSERT_TRUE(hz) << c.text;
            EXPECT_NEAR(*hz, c.hz, 0.001) << c.text;
        }
    }
    EXPECT_NEAR(*noteFrequency("A4", 415.0), 415.0, 1e-9);
}

// "A1" is a note and can also grow into "A10", while "A44" and "A4 +99" are past their ranges
// whatever follows. An empty text counts as no beginning.
TEST(NoteNames, WhatCanStillBecomeANote) {
    for (const char* text :
         {"A", "c", "c#", "Bb", "A-", "A4", "A1", "A4 ", "A4 +", "A4 +1", "A4 +12 c", "A4 +12 ct"})
        EXPECT_TRUE(couldBecomeNote(text)) << text;
    for (const char* text : {"", "1000", "1", "X", "A4x", "A44", "1.5", "A4 +99", "-"})
        EXPECT_FALSE(couldBecomeNote(text)) << text;
}

TEST(NoteNames, FrequencyToNameToFrequencyWithinACent) {
    for (const double a4 : {415.0, 440.0, 466.0}) {
        // Each step is about 23.6 cents, so the walk meets many different deviations, not just
        // exact notes.
        for (double hz = 10.0; hz < 22050.0; hz *= 1.0137) {
            const std::string name = noteText(hz, a4);
            const std::optional<double> back = noteFrequency(name, a4);
            ASSERT_TRUE(back) << name;
            // Whole cents in the name cost at most half a cent.
            EXPECT_LE(std::fabs(centsBetween(*back, hz)), 0.5) << hz << " Hz read " << name;
            // And as the field takes it: the text written for the note, read by the field's reader.
            const float field = IntlStrToFloat(frequencyFieldText(*back));
            // The field's rounding comes on top: 0.005 Hz just above 20 Hz is about 0.43 cents,
            // which with the 0.5 above still stays under 1.
            EXPECT_LE(std::fabs(centsBetween(field, hz)), 1.0)
                << hz << " Hz written " << frequencyFieldText(*back);
        }
    }
}

// Trailing zeros go, along with the point; 16.3516 lies below 20 Hz and so keeps a third decimal.
TEST(NoteNames, TheFieldTextOfANote) {
    EXPECT_EQ(frequencyFieldText(440.0), "440");
    EXPECT_EQ(frequencyFieldText(554.3653), "554.37");
    EXPECT_EQ(frequencyFieldText(16.3516), "16.352");
}

} // namespace
} // namespace tovin
