#include "FrequencyLimits.h"
#include "EngineFixture.h"

namespace tovin::test {
namespace {

using FrequencyLimits = EngineTest;

// The limits that the window and the notes report are exactly those the recompute applies: for
// each text and bandwidth, the tone changes exactly when the text is called allowed.
TEST_F(FrequencyLimits, SayExactlyWhatTheRecomputeRejects) {
    const struct {
        const char* bandwidth;
        const char* text;
        bool rejected;
    } cases[] = {
        {"22050", "22049.9", false}, {"22050", "22050", true}, {"5512.5", "5512", false},
        {"5512.5", "5512,5", true},  {"11025", "11025", true}, {"11025", "11024,9", false},
        {"11025", "0", true},        {"11025", "-3", true},    {"11025", "0,001", false},
        {"48000", "47999", false},   {"48000", "48000", true},
    };
    for (const auto& c : cases) {
        const std::int32_t fs = FsFromBandwidth(c.bandwidth);
        EXPECT_EQ(frequencyTextRejected(c.text, fs), c.rejected) << c.bandwidth << " " << c.text;

        fields = MemoryToneFields();
        fields.bind(&logic);
        fields.setBandwidthText(c.bandwidth);
        state.StartRatio = 0.25f;
        fields.setText(ToneText::fFinal, "1");
        fields.setText(ToneText::fEdit, c.text);
        recompute();
        EXPECT_EQ(state.StartRatio == 0.25f, c.rejected) << c.bandwidth << " " << c.text;
        EXPECT_EQ(firstRejectedFrequency(fields, fs).has_value(), c.rejected) << c.text;
    }
    // Unreadable text is repaired by the recompute, not rejected.
    EXPECT_FALSE(frequencyTextRejected("", 22050));
    EXPECT_FALSE(frequencyTextRejected("abc", 22050));
}

TEST_F(FrequencyLimits, FirstRejectedFieldFollowsTheRecomputesOrder) {
    fields.setText(ToneText::fFinal, "20000");
    EXPECT_EQ(firstRejectedFrequency(fields, 22050), ToneText::fFinal);
    fields.setText(ToneText::fInit, "0");
    EXPECT_EQ(firstRejectedFrequency(fields, 22050), ToneText::fInit);
    fields.setText(ToneText::fEdit, "11025");
    EXPECT_EQ(firstRejectedFrequency(fields, 22050), ToneText::fEdit);
    // At a sample rate that allows them all, none.
    fields.setText(ToneText::fEdit, "1000");
    fields.setText(ToneText::fInit, "100");
    EXPECT_EQ(firstRejectedFrequency(fields, 96000), std::nullopt);
}

TEST_F(FrequencyLimits, RecomputeTellsItsContextBeforeTesting) {
    fields.setBandwidthText("5512.5");
    recompute();
    EXPECT_EQ(checkedRates, std::vector<std::int32_t>{11025});
    // Rejected too: the context hears of the test whatever its outcome.
    fields.setText(ToneText::fFinal, "9000");
    recompute();
    EXPECT_EQ(checkedRates, (std::vector<std::int32_t>{11025, 11025}));
}

TEST_F(FrequencyLimits, GermanTexts) {
    EXPECT_EQ(allowedFrequencyRange(22050), "über 0 Hz und unter 11025 Hz");
    EXPECT_EQ(allowedFrequencyRange(11025), "über 0 Hz und unter 5512,5 Hz");
    EXPECT_EQ(frequencyFieldName(ToneText::fEdit), "Frequenz");
    EXPECT_EQ(frequencyFieldName(ToneText::fInit), "Startfrequenz");
    EXPECT_EQ(frequencyFieldName(ToneText::fFinal), "Endfrequenz");
    EXPECT_EQ(rejectedLineNote(4, ToneText::fFinal, "20000", 22050),
              "Zeile 4: Endfrequenz \"20000\" liegt außerhalb des erlaubten Bereichs (über 0 Hz und unter "
              "11025 Hz); gespielt werden die Werte des letzten gültigen Tons");
    EXPECT_NE(rejectedFrequencyHint(96000).find("unter 48000 Hz"), std::string::npos);
}

} // namespace
} // namespace tovin::test
