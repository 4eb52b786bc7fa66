// The time left of a playing tone, and the clock texts.
#include "ToneTimeLeft.h"
#include "ClockText.h"

#include <gtest/gtest.h>

namespace tovin {
namespace {

TEST(ToneTimeLeft, CountsDownFromTheStart) {
    ToneTimeLeft left;
    EXPECT_EQ(left.secondsLeft(5.0, 3.0, false), std::nullopt) << "nothing before the tone";
    left.started(10.0);
    EXPECT_DOUBLE_EQ(*left.secondsLeft(10.0, 3.0, false), 3.0);
    EXPECT_DOUBLE_EQ(*left.secondsLeft(11.5, 3.0, false), 1.5);
    EXPECT_DOUBLE_EQ(*left.secondsLeft(14.0, 3.0, false), 0.0) << "never below zero";
    // A period made longer while the tone plays moves its end, from the same start.
    EXPECT_DOUBLE_EQ(*left.secondsLeft(14.0, 10.0, false), 6.0);
    EXPECT_EQ(left.secondsLeft(12.0, 0.0, false), std::nullopt);
    left.stopped();
    EXPECT_EQ(left.secondsLeft(12.0, 3.0, false), std::nullopt);
}

TEST(ToneTimeLeft, ALoopShowsNothingAndThenEndsWithItsPeriod) {
    ToneTimeLeft left;
    left.started(0.0);
    EXPECT_EQ(left.secondsLeft(1.0, 3.0, true), std::nullopt);
    // Loop switched off in the third period (at 7.2 s): it ends with that period, at 9 s.
    EXPECT_NEAR(*left.secondsLeft(7.2, 3.0, false), 1.8, 1e-9);
    left.started(20.0);
    EXPECT_DOUBLE_EQ(*left.secondsLeft(21.0, 3.0, false), 2.0) << "a new tone starts afresh";
}

TEST(ToneTimeLeft, ClockTexts) {
    EXPECT_EQ(clockText(0), "0:00");
    EXPECT_EQ(clockText(65.9), "1:05");
    EXPECT_EQ(clockText(3725), "1:02:05");
    EXPECT_EQ(clockText(-3), "0:00");
    EXPECT_EQ(countdownText(2.4), "0:03");
    EXPECT_EQ(countdownText(0.0), "0:00");
    EXPECT_EQ(countdownText(180.0), "3:00");
}

} // namespace
} // namespace tovin
