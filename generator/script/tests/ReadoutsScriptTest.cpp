// Scripts and the readouts: the clock of the script dialog against the script's own length, note
// names in scripts only with --notes (and counted from --a4), the options' checks.
#include "HeadlessFixture.h"
#include "RenderInProcess.h"
#include "RenderOptions.h"
#include "ScriptLines.h"
#include "ScriptSource.h"
#include "ScriptTime.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace tovin::test {
namespace {

// Splits one script line into the field slots that lineSeconds reads, so the clock tests can time
// single lines without a script. The clock tests pass made-up moments in seconds to ScriptClock
// and so need no waiting. The note tests go the whole way instead: they render a script to a WAV
// in a temporary folder and measure the pitch from its samples, or check the status and messages
// of refused options.
PlayerFieldSlots line(const std::string& text) {
    PlayerFieldSlots fields;
    fields.split(text);
    return fields;
}

TEST(ScriptClock, CountsTheScriptsOwnTime) {
    // tone 2 s, delay 3 s, pause, sweep 1 s: 6 s in all.
    std::istringstream script(
        "rem x\r\ntone 1000 2 0 0 80\r\ndelay 3\r\npause\r\nsweep 100 200 1 0 0 80 1\r\nend\r\n");
    const std::optional<double> total = scriptSeconds(script, 1);
    ASSERT_EQ(total, 6.0);
    ScriptClock clock(total);
    EXPECT_EQ(clock.text(0.0), "0:00 von 0:06, noch 0:06");
    clock.lineShown(*lineSeconds(line("rem x")), 0.0);
    clock.lineShown(*lineSeconds(line("tone 1000 2 0 0 80")), 0.0);
    EXPECT_DOUBLE_EQ(clock.done(1.5), 1.5);
    // The gap before the next line adds nothing: the tone counts its 2 s.
    EXPECT_DOUBLE_EQ(clock.done(3.2), 2.0);
    // Showing a line closes the one before it at its full length: the base is now 2 s, and 1 s
    // into the delay the clock reads 3 s.
    clock.lineShown(*lineSeconds(line("delay 3")), 3.3);
    EXPECT_EQ(clock.text(4.3), "0:03 von 0:06, noch 0:03");
    // Next after 1 s of the delay: it counts whole.
    clock.lineShown(*lineSeconds(line("pause")), 4.3);
    EXPECT_DOUBLE_EQ(clock.done(60.0), 5.0) << "a pause waiting for OK adds nothing";
    // 2 s of tone and 3 s of delay are behind, so 0.25 s into the sweep 6 - 5.25 = 0.75 s are
    // left; by 70.0 the sweep is capped at its 1 s.
    clock.lineShown(*lineSeconds(line("sweep 100 200 1 0 0 80 1")), 60.0);
    EXPECT_DOUBLE_EQ(*clock.left(60.25), 0.75);
    EXPECT_EQ(clock.text(70.0), "0:06 von 0:06, noch 0:00");

    // Without a total the clock still counts up, but shows neither total nor remainder.
    ScriptClock endless(std::nullopt);
    endless.lineShown(3, 0.0);
    EXPECT_EQ(endless.text(2.0), "0:02");
    EXPECT_EQ(endless.left(2.0), std::nullopt);
}

// A line that takes no time gives 0, while one whose length cannot be read gives nullopt; callers
// must keep the two apart.
TEST(ScriptClock, LineSeconds) {
    EXPECT_EQ(lineSeconds(line("tone 1000 7 0 0 80")), 7.0);
    EXPECT_EQ(lineSeconds(line("tone 1000 -3 0 0 80")), 0.0);
    EXPECT_EQ(lineSeconds(line("sweep 100 200 4x 0 0 80 1")), 4.0) << "read as the tone fields read it";
    EXPECT_EQ(lineSeconds(line("delay 12")), 12.0);
    EXPECT_EQ(lineSeconds(line("delay zwei")), std::nullopt);
    EXPECT_EQ(lineSeconds(line("rem tone 1000 5")), 0.0);
}

// The frequency of a 16-bit mono WAV's samples, by their rising zero crossings.
double frequencyOf(const WavFile& wav) {
    std::vector<double> crossings;
    for (std::size_t i = 1; i < wav.samples(); ++i) {
        const double a = wav.sample(i - 1), b = wav.sample(i);
        // The strict test on one side counts a sample of exactly 0 once and keeps a - b from being
        // zero. The crossing is interpolated: a = -1, b = 3 puts it 0.25 after sample i - 1.
        if (a < 0 && b >= 0)
            crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    if (crossings.size() < 2)
        return 0;
    // n crossings enclose n - 1 whole periods: 11 crossings over 1000 samples at 44100 Hz give 441
    // Hz.
    return wav.rate * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
}

TEST(NotesInScripts, OnlyWithTheOption) {
    TempFolder folder;
    // c#5 lies four semitones above A4, 440 * 2^(4/12) = 554.37; A5 is an octave up, so 415,5 with
    // its decimal comma doubles to 831.
    const struct {
        std::vector<std::string> options;
        std::string frequency;
        double heard;
    } cases[] = {
        // As specified: a text the frequency field cannot read is typed as "1000".
        {{"--exact-length", "--bandwidth", "22050"}, "A4", 1000.0},
        {{"--exact-length", "--bandwidth", "22050", "--notes"}, "A4", 440.0},
        {{"--exact-length", "--bandwidth", "22050", "--notes"}, "c#5", 554.37},
        {{"--exact-length", "--bandwidth", "22050", "--notes", "--a4", "442"}, "A4", 442.0},
        {{"--exact-length", "--bandwidth", "22050", "--notes", "--a4=415,5"}, "A5", 831.0},
        {{"--exact-length", "--bandwidth", "22050", "--notes"}, "660", 660.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frequency + " with " + std::to_string(c.options.size()) + " options");
        const RenderResult r =
            renderScript(folder, "n.wav", c.options, {"tone " + c.frequency + " 1 0 0 80", "end"});
        // Every case writes the same n.wav, so a failed render must stop here or the previous
        // case's file would be measured.
        ASSERT_EQ(r.status, 0) << r.errors;
        const WavFile wav = readWav(folder.file("n.wav"));
        ASSERT_TRUE(wav.valid);
        EXPECT_NEAR(frequencyOf(wav), c.heard, 0.05);
    }
}

TEST(NotesInScripts, TheOptionsAreChecked) {
    TempFolder folder;
    // 415,5 is accepted above, so the lower limit lies between 414 and that.
    for (const char* value : {"414", "467", "abc", ""}) {
        const RenderResult r =
            renderScript(folder, "n.wav", {"--notes", "--a4", value}, {"tone A4 1 0 0 80", "end"});
        EXPECT_EQ(r.status, 2) << value;
        EXPECT_NE(r.errors.find("--a4"), std::string::npos) << r.errors;
    }
    std::string error;
    const auto play = parsePlayOptions({"s.tns", "--levels"}, {}, error);
    ASSERT_TRUE(play) << error;
    EXPECT_TRUE(play->levels);
    EXPECT_FALSE(parsePlayOptions({"s.tns"}, {}, error)->levels);
    EXPECT_FALSE(parseRenderOptions({"o.wav", "--levels", "s.tns"}, error)) << "a render prints no lines";
    for (const std::string& usage : {renderUsage(), playUsage()}) {
        EXPECT_NE(usage.find("--notes"), std::string::npos);
        EXPECT_NE(usage.find("--a4 HZ"), std::string::npos);
    }
    EXPECT_NE(playUsage().find("--levels"), std::string::npos);
}

} // namespace
} // namespace tovin::test
