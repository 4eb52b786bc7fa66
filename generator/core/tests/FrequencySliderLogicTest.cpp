/*
 * Exercises the scale that turns slider positions into frequencies and back, then the logic that
 * keeps slider, bound fields and frequency field in step. The scale tests call plain functions.
 * The others hand FrequencySliderLogic a SliderFields, put a typed text or a position into its
 * members, call the handler and read the same members back. The handlers take no arguments, so the
 * value has to be in place before the call.
 */
#include "FrequencySliderLogic.h"

#include "NumberReaders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tovin {
namespace {

// Position p stands for 2 * 10^(p/1000) Hz, so 1000 positions span one decade. The whole frequency
// is rounded: 3699 gives 10000.69, hence 10001, and -1 gives 1.995, hence 2.
TEST(SliderScale, PositionsAndFrequencies) {
    const struct {
        int position;
        std::int32_t frequency;
    } cases[] = {{0, 2}, {1000, 20}, {2699, 1000}, {3699, 10001}, {-1, 2}, {4380, 47977}};
    for (const auto& c : cases)
        EXPECT_EQ(sliderscale::wholeFrequencyAt(c.position), c.frequency) << c.position;

    // The way back is 1000 * log10(f/2), rounded: 1000 Hz gives 2698.97, hence 2699. Neighbouring
    // frequencies share a position, so 10000 and 10001 both land on 3699 and a round trip need not
    // return the same number.
    const struct {
        long double frequency;
        int position;
    } back[] = {{2.0L, 0},       {20.0L, 1000},    {1000.0L, 2699},
                {1000.5L, 2699}, {10000.0L, 3699}, {10001.0L, 3699}};
    for (const auto& c : back)
        EXPECT_EQ(sliderscale::positionOf(c.frequency), c.position) << static_cast<double>(c.frequency);
}

// The end comes from half the sample rate: for 22050 it is 1000 * log10(11025/2) = 3741.35, hence
// 3741. That position stands for 11016 Hz, a little below the half; the text shows the half itself
// without its fraction, 5512 for 11025.
TEST(SliderScale, HighestPositionPerBandwidth) {
    const struct {
        std::int32_t fs;
        int highest;
        std::int32_t frequency;
        const char* maxText;
    } cases[] = {{11025, 3440, 5508, "5512"},
                 {22050, 3741, 11016, "11025"},
                 {44100, 4042, 22031, "22050"},
                 {48000, 4079, 23990, "24000"},
                 {96000, 4380, 47977, "48000"}};
    for (const auto& c : cases) {
        EXPECT_EQ(sliderscale::highestPosition(c.fs), c.highest) << c.fs;
        EXPECT_EQ(sliderscale::wholeFrequencyAt(c.highest), c.frequency) << c.fs;
        EXPECT_EQ(sliderscale::maxFreqText(c.fs), c.maxText) << c.fs;
    }
}

// A comma is read as a decimal point here, unlike in the bound fields. Zero and negative numbers
// have no logarithm, so they yield no position, just as unreadable text does.
TEST(SliderScale, OpeningPositionOfTheFrequencyField) {
    const struct {
        const char* text;
        std::optional<int> position;
    } cases[] = {{"1000.5", 2699},     {"1000,5", 2699},      {"20", 1000},      {"0", std::nullopt},
                 {"-3", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) {
        int position = -12345;
        const bool ok = FrequencySliderLogic::positionOfText(c.text, position);
        EXPECT_EQ(ok, c.position.has_value()) << c.text;
        if (c.position) {
            EXPECT_EQ(position, *c.position) << c.text;
        }
    }
}

// The slider window and the main window's fields as plain values, as they stand after start-up
// with the bandwidth 11025 (Fs 22050).
struct SliderFields : FrequencySliderView {
    // The lower end starts at position 0 (2 Hz) although its text says 20; running MinFreqEditExit
    // on that text moves it to 1000.
    int pos = 0, low = 0, high = 3741;
    std::string minText = "20", maxText = "11025";
    bool active = true;
    std::string fEdit = "1000";
    bool constantSelected = false;
    std::int32_t fs = 22050;

    void setSliderPosition(int p) override { pos = p; }
    int position() const override { return pos; }
    int lowest() const override { return low; }
    int highest() const override { return high; }
    void setLowest(int p) override { low = p; }
    void setHighest(int p) override { high = p; }
    std::string minFreqText() const override { return minText; }
    std::string maxFreqText() const override { return maxText; }
    void setMinFreqText(const std::string& t) override { minText = t; }
    void setMaxFreqText(const std::string& t) override { maxText = t; }
    bool sliderWindowActive() const override { return active; }
    std::string frequencyText() const override { return fEdit; }
    void setFrequencyText(const std::string& t) override { fEdit = t; }
    void selectConstantPage() override { constantSelected = true; }
    std::int32_t sampleRate() const override { return fs; }
};

TEST(FrequencySlider, MovingWritesTheFrequencyOnlyFromTheActiveSliderWindow) {
    SliderFields f;
    FrequencySliderLogic logic(f);
    f.pos = 3699;
    logic.FreqSliderChange();
    EXPECT_EQ(f.fEdit, "10001");
    EXPECT_TRUE(f.constantSelected);

    // A position change while the slider window is inactive must neither overwrite the frequency
    // field nor switch the page.
    SliderFields inactive;
    inactive.active = false;
    inactive.pos = 2000;
    FrequencySliderLogic(inactive).FreqSliderChange();
    EXPECT_EQ(inactive.fEdit, "1000");
    EXPECT_FALSE(inactive.constantSelected);
}

enum class Bound { Min, Max };

struct BoundCase {
    const char* what;
    Bound field;
    const char* typed;
    const char* fEditBefore;
    // Expected afterwards.
    const char* fieldAfter;
    int lowest;
    int highest;
    const char* fEditAfter;
};

// A rejected text is replaced by the whole frequency at the slider's current end: 2 for position
// 0, 11016 for 3741. An accepted number stays as typed, moves its end, and pulls the frequency
// onto the bound if it lies outside. The other bound is taken from its text, not its position: an
// upper bound of 20 fails against the text 20 though the lower end is still at 0.
TEST(FrequencySlider, BoundFieldsAcceptOrRewrite) {
    const BoundCase cases[] = {
        {"upper bound at Fs/2", Bound::Max, "11025", "1000", "11016", 0, 3741, "1000"},
        {"zero lower bound", Bound::Min, "0", "1000", "2", 0, 3741, "1000"},
        {"negative lower bound", Bound::Min, "-5", "1000", "2", 0, 3741, "1000"},
        {"lower bound 20 lifts a lower frequency", Bound::Min, "20", "10", "20", 1000, 3741, "20"},
        {"lower bound 20 keeps a higher frequency", Bound::Min, "20", "440", "20", 1000, 3741, "440"},
        {"lower bound with exponent", Bound::Min, "1e2", "1000", "1e2", 1699, 3741, "1000"},
        {"lower bound with comma", Bound::Min, "1,5", "1000", "2", 0, 3741, "1000"},
        {"upper bound with comma", Bound::Max, "1,5", "1000", "11016", 0, 3741, "1000"},
        {"lower bound with a blank", Bound::Min, " 30", "1000", "2", 0, 3741, "1000"},
        {"lower bound with letters", Bound::Min, "30Hz", "1000", "2", 0, 3741, "1000"},
        {"lower bound not below the upper", Bound::Min, "11025", "1000", "2", 0, 3741, "1000"},
        {"upper bound not above the lower", Bound::Max, "20", "1000", "11016", 0, 3741, "1000"},
        {"upper bound 5000 lowers a higher frequency", Bound::Max, "5000", "6000", "5000", 0, 3398, "5000"},
        {"upper bound keeps a lower frequency", Bound::Max, "5000", "1000.5", "5000", 0, 3398, "1000.5"},
        {"fractional upper bound", Bound::Max, "10000.5", "10001", "10000.5", 0, 3699, "10000.5"},
        {"emptied lower bound", Bound::Min, "", "1000", "", 0, 3741, "1000"},
        {"emptied upper bound", Bound::Max, "", "1000", "", 0, 3741, "1000"},
    };
    for (const BoundCase& c : cases) {
        SliderFields f;
        f.fEdit = c.fEditBefore;
        FrequencySliderLogic logic(f);
        if (c.field == Bound::Min) {
            f.minText = c.typed;
            logic.MinFreqEditExit();
            EXPECT_EQ(f.minText, c.fieldAfter) << c.what;
            EXPECT_EQ(f.maxText, "11025") << c.what;
        } else {
            f.maxText = c.typed;
            logic.MaxFreqEditExit();
            EXPECT_EQ(f.maxText, c.fieldAfter) << c.what;
            EXPECT_EQ(f.minText, "20") << c.what;
        }
        EXPECT_EQ(f.low, c.lowest) << c.what;
        EXPECT_EQ(f.high, c.highest) << c.what;
        EXPECT_EQ(f.fEdit, c.fEditAfter) << c.what;
    }
}

// Both ends are narrowed first, to 1000 and 3398, so that the replacement texts differ from the 2
// and 11016 of the start-up range.
TEST(FrequencySlider, RejectedBoundShowsTheCurrentEndNotTheDefault) {
    SliderFields f;
    FrequencySliderLogic logic(f);
    f.minText = "20";
    logic.MinFreqEditExit();
    f.maxText = "5000";
    logic.MaxFreqEditExit();
    f.minText = "abc";
    logic.MinFreqEditExit();
    EXPECT_EQ(f.minText, "20");
    f.maxText = "9000000";
    logic.MaxFreqEditExit();
    EXPECT_EQ(f.maxText, "5001"); // position 3398 stands for 5000.7 Hz
}

// An empty text is accepted in the field being left, but the other field is needed for the
// comparison. The exception comes before text or lower end is changed.
TEST(FrequencySlider, UnreadableOtherFieldEndsTheCheckWithTheConversionError) {
    SliderFields f;
    f.maxText = "";
    f.minText = "30";
    FrequencySliderLogic logic(f);
    EXPECT_THROW(logic.MinFreqEditExit(), ConversionError);
    EXPECT_EQ(f.minText, "30");
    EXPECT_EQ(f.low, 0);
}

// The text is the shortest that still identifies the float: 0.1f is not exactly 0.1, yet "0.1" is
// enough.
TEST(FrequencySlider, ShortestDecimalText) {
    EXPECT_EQ(shortestDecimalText(20.0f), "20");
    EXPECT_EQ(shortestDecimalText(0.1f), "0.1");
    EXPECT_EQ(shortestDecimalText(10000.5f), "10000.5");
}

} // namespace
} // namespace tovin
