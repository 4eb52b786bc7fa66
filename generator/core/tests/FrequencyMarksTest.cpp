#include "FrequencyMarks.h"
#include "MemoryToneFields.h"

#include <gtest/gtest.h>

namespace tovin {
namespace {

// The fields as the window holds them; no handlers are bound, so texts are set as typed.
struct Marks : ::testing::Test {
    MemoryToneFields fields;
    FrequencyMarks marks;
};

TEST_F(Marks, ARecomputeMarksEveryRejectedFieldAndTheirPages) {
    fields.setText(ToneText::fFinal, "20000");
    marks.checked(fields, 22050);
    EXPECT_FALSE(marks.marked(ToneText::fEdit));
    EXPECT_FALSE(marks.marked(ToneText::fInit));
    EXPECT_TRUE(marks.marked(ToneText::fFinal));
    EXPECT_FALSE(marks.pageMarked(TonePage::Constant));
    EXPECT_TRUE(marks.pageMarked(TonePage::Sweep));
    EXPECT_EQ(marks.hint(ToneText::fEdit), "");
    EXPECT_NE(marks.hint(ToneText::fFinal).find("über 0 Hz und unter 11025 Hz"), std::string::npos);
    EXPECT_EQ(marks.pageHint(TonePage::Constant), "");
    EXPECT_EQ(marks.pageHint(TonePage::Sweep).rfind("Endfrequenz außerhalb des erlaubten Bereichs", 0), 0u);

    // Unlike the recompute, which stops at the first, every rejected field is marked.
    fields.setText(ToneText::fEdit, "0");
    fields.setText(ToneText::fInit, "-5");
    marks.checked(fields, 22050);
    for (ToneText f : {ToneText::fEdit, ToneText::fInit, ToneText::fFinal})
        EXPECT_TRUE(marks.marked(f));
    EXPECT_EQ(marks.pageHint(TonePage::Sweep).rfind("Startfrequenz und Endfrequenz", 0), 0u);
}

TEST_F(Marks, TypingClearsAMarkOnlyWithAnAllowedNumberAndNeverSetsOne) {
    const struct {
        const char* typed;
        bool stillMarked;
    } cases[] = {{"", true}, {"2", false}, {"abc", true}, {"11025", true}, {"11024,5", false}, {"0", true}};
    for (const auto& c : cases) {
        fields.setText(ToneText::fFinal, "20000");
        marks.checked(fields, 22050);
        marks.textChanged(ToneText::fFinal, c.typed);
        EXPECT_EQ(marks.marked(ToneText::fFinal), c.stillMarked) << c.typed;
    }
    // An unmarked field stays unmarked whatever is typed, until the next recompute.
    fields.setText(ToneText::fFinal, "100");
    marks.checked(fields, 22050);
    marks.textChanged(ToneText::fFinal, "99999");
    EXPECT_FALSE(marks.marked(ToneText::fFinal));
    // Other fields are not frequencies.
    marks.textChanged(ToneText::Duration, "0");
    EXPECT_FALSE(marks.marked(ToneText::Duration));
}

TEST_F(Marks, AWiderBandwidthClearsTheMark) {
    fields.setText(ToneText::fEdit, "20000");
    marks.checked(fields, 22050);
    EXPECT_TRUE(marks.pageMarked(TonePage::Constant));
    marks.checked(fields, 96000);
    EXPECT_FALSE(marks.pageMarked(TonePage::Constant));
    EXPECT_EQ(marks.hint(ToneText::fEdit), "");
}

} // namespace
} // namespace tovin
