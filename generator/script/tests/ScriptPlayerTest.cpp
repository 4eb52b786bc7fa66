/*
 * Plays short scripts through a headless generator and checks what they leave behind: line labels,
 * messages, bytes of sound and the values in the tone fields. A test writes its script lines to a
 * temporary folder, hooks callbacks into the run and calls Runscript, which returns once the
 * script has ended. The callbacks run inside that call, so they are where a test sees state that
 * is gone afterwards and where it presses Next or Cancel. `run->` reaches the generator, while
 * `run.` reaches what the fixture has recorded. Most tests close with expectCleanEnd, whose
 * argument is the state the loop check mark must be back in.
 */
#include "FrequencyLimits.h"
#include "HeadlessFixture.h"
#include "ScriptLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace tovin {
namespace {

using test::HeadlessRun;
using test::TempFolder;
using Message = ScriptHost::Message;

const std::string kHeader = "rem Tovin Generator Script for Version 1.42 and 2";
// Fs 22050, 16 bit, 4 buffers of 8192 samples: a 1-second tone ends in the first round, which
// is played whole: 4 x 16384 bytes.
constexpr long kOneSecondToneBytes = 4 * 16384;

std::vector<std::string> labelsOf(HeadlessRun& run) {
    return run->labels();
}

TEST(ScriptPlayer, OneToneScriptPlaysAndLeavesTheGeneratorAsItWas) {
    TempFolder folder;
    HeadlessRun run;
    const std::string path = folder.script({kHeader, "tone 440 1 0 0 80 ", "end"});
    bool disabledWhilePlaying = false;
    bool loopOffWhilePlaying = false;
    // These states hold only during the run, so they have to be sampled from inside it. Each pass
    // with the signal running overwrites both flags, which leaves the values of the last such pass
    // for the checks below.
    run.onProcessMessages = [&] {
        if (run->signalRunning()) {
            disabledWhilePlaying = !run->mainWindowEnabled() && run->scriptDialogVisible();
            loopOffWhilePlaying = !run->fields().isChecked(ToneCheck::chkLoop);
        }
    };
    run->Runscript(path);

    // "end" gets a label of its own before the run stops, and so does the comment line.
    EXPECT_EQ(labelsOf(run), (std::vector<std::string>{"Zeile 1: rem", "Zeile 2: tone", "Zeile 3: end"}));
    EXPECT_EQ(run->scriptCaption(), path);
    EXPECT_TRUE(run.messages.empty());
    EXPECT_TRUE(run.soundcardMessages.empty());
    EXPECT_EQ(run.bytesPerOpening, std::vector<long>{kOneSecondToneBytes});
    EXPECT_TRUE(disabledWhilePlaying);
    EXPECT_TRUE(loopOffWhilePlaying);
    // The loop mark was off while the tone played, so finding it on here shows that the run put it
    // back.
    run.expectCleanEnd(true);

    // The fields keep the last line's values.
    const MemoryToneFields& f = run->fields();
    EXPECT_EQ(f.activePage(), TonePage::Constant);
    EXPECT_EQ(f.text(ToneText::fEdit), "440");
    EXPECT_EQ(f.text(ToneText::Duration), "1");
    EXPECT_EQ(f.text(ToneText::Pulses), "0");
    EXPECT_EQ(f.text(ToneText::DutyCycle), "0");
    EXPECT_EQ(f.text(ToneText::Amplitude), "80");
    // An amplitude of 80 gives a factor of 0.1 and not 0.8, so the field is not a linear
    // percentage; 0.1 equals 10^(-20/20), the ratio for 20 dB below 100.
    EXPECT_NEAR(run->core().engineState().AmpFactor, 0.1f, 1e-6);
}

TEST(ScriptPlayer, LoopCheckMarkIsRestoredAlsoWhenItWasOff) {
    TempFolder folder;
    HeadlessRun run;
    // Has to be set before Runscript, because the run restores the state it finds at its start.
    run->fields().setChecked(ToneCheck::chkLoop, false);
    run->Runscript(folder.script({"tone 440 1 0 0 80 ", "end"}));
    run.expectCleanEnd(false);
}

TEST(ScriptPlayer, ShortLineTakesTheMissingValuesFromEarlierPositions) {
    TempFolder folder;
    HeadlessRun run;
    // The engine's sample count is kept per line label, because the second tone overwrites the
    // value of the first.
    std::map<std::string, std::int32_t> toneSamples;
    run.onProcessMessages = [&] {
        if (run->signalRunning())
            toneSamples[run->labels().back()] = run->core().engineState().ToneSamples;
    };
    run->Runscript(folder.script({"tone 440 2 5 30 80 ", "tone 528", "end"}));
    EXPECT_TRUE(run.messages.empty());
    EXPECT_EQ(run->fields().text(ToneText::fEdit), "528");
    EXPECT_EQ(run->fields().text(ToneText::Duration), "2");
    EXPECT_EQ(run->fields().text(ToneText::Pulses), "5");
    EXPECT_EQ(run->fields().text(ToneText::DutyCycle), "30");
    EXPECT_EQ(run->fields().text(ToneText::Amplitude), "80");
    EXPECT_TRUE(run->fields().isChecked(ToneCheck::PulsedOn));
    EXPECT_EQ(run->core().engineState().PulsesPerSec, 5);
    // The ratio is the frequency over the sample rate: 528 / 22050, about 0.0239.
    EXPECT_FLOAT_EQ(run->core().engineState().StartRatio, 528.0f / 22050.0f);
    EXPECT_EQ(toneSamples["Zeile 2: tone"], 2 * 22050);
    ASSERT_EQ(run.bytesPerOpening.size(), 2u);
    EXPECT_EQ(run.bytesPerOpening[0], run.bytesPerOpening[1]);
}

TEST(ScriptPlayer, SweepLinesSetTheSweepPageAndTheLogarithmicFlag) {
    TempFolder folder;
    HeadlessRun run;
    // Sampled per line while it sounds, because the next sweep line sets the same check mark
    // again.
    std::map<std::string, bool> logarithmic;
    run.onProcessMessages = [&] {
        if (run->signalRunning())
            logarithmic[run->labels().back()] = run->fields().isChecked(ToneCheck::Logarithmic);
    };
    run->Runscript(folder.script({"sweep 100 2000 1 0 0 100 0 ", // linear
                                  "sweep 200 3000 1 0 0 100 1 ", // logarithmic
                                  "sweep 300 4000 1 0 0 90",     // field 8 still holds "1"
                                  "sweep 100 2000 1 0 0 100 yes ", "end"}));
    EXPECT_TRUE(run.messages.empty());
    // The map also gives false for a label that was never recorded, so this check needs the count
    // of four openings below to show that the line really played.
    EXPECT_FALSE(logarithmic["Zeile 1: sweep"]);
    EXPECT_TRUE(logarithmic["Zeile 2: sweep"]);
    EXPECT_TRUE(logarithmic["Zeile 3: sweep"]);
    EXPECT_FALSE(logarithmic["Zeile 4: sweep"]);
    EXPECT_EQ(run.bytesPerOpening.size(), 4u);
    EXPECT_EQ(run->fields().activePage(), TonePage::Sweep);
    EXPECT_EQ(run->fields().text(ToneText::fInit), "100");
    EXPECT_EQ(run->fields().text(ToneText::fFinal), "2000");
    EXPECT_EQ(run->fields().text(ToneText::fEdit), "1000"); // a sweep leaves the constant page alone
    run.expectCleanEnd(true);
}

TEST(ScriptPlayer, InvalidLinesEndTheRunWithTheirLineNumber) {
    // tonesPlayed counts the tones before the bad line: those still sound, since a script is not
    // checked as a whole before it starts.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        int tonesPlayed;
        std::string message;
    } cases[] = {
        {"capital keyword",
         {kHeader, "TONE 440 1 0 0 80 ", "tone 440 1 0 0 80 ", "end"},
         0,
         "Ungültiger Befehl in Zeile 2"},
        {"empty line in the middle",
         {kHeader, "tone 440 1 0 0 80 ", "", "tone 440 1 0 0 80 ", "end"},
         1,
         "Ungültiger Befehl in Zeile 3"},
        {"blank line in the middle",
         {"tone 440 1 0 0 80 ", " \t ", "end"},
         1,
         "Ungültiger Befehl in Zeile 2"},
        {"no end: the line after the last",
         {kHeader, "tone 440 1 0 0 80 "},
         1,
         "Ungültiger Befehl in Zeile 3"},
        {"unknown keyword", {"rem x", "beep 1"}, 0, "Ungültiger Befehl in Zeile 2"},
        // Whatever a line beyond the reader's bound begins with, it is no command.
        {"line beyond the bound",
         {kHeader, "tone 440 1 0 0 80 " + std::string(ScriptLineReader::kMaxLineBytes, '5'), "end"},
         0,
         "Ungültiger Befehl in Zeile 2"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        HeadlessRun run;
        run->Runscript(folder.script(c.lines));
        // Stops the test here when there is no message, because the next lines read the first
        // element. A size of exactly one also shows that the run did not go on to a second bad
        // line.
        ASSERT_EQ(run.messages.size(), 1u) << c.name;
        EXPECT_EQ(run.messages[0].first, Message::InvalidCommand) << c.name;
        EXPECT_EQ(run.messages[0].second, c.message) << c.name;
        // Each tone opens the sink once, so the number of openings is the number of tones that
        // were started.
        EXPECT_EQ(run.sink().openCount(), c.tonesPlayed) << c.name;
        run.expectCleanEnd(true);
    }
}

TEST(ScriptPlayer, DelayWaitsTenStepsPerSecondAndAtLeastOne) {
    const struct {
        std::string argument;
        // Ten steps for each second, raised to one where that gives less: "2" makes 20, while "0"
        // makes 0 and "-3" makes -30, which both become 1. A leading plus sign is accepted.
        std::int64_t steps;
    } cases[] = {{"2", 20}, {"0", 1}, {"-3", 1}, {"+1", 10}};
    for (const auto& c : cases) {
        TempFolder folder;
        HeadlessRun run;
        long sleeps = 0;
        bool runningDuringDelay = true;
        std::vector<std::int64_t> finished;
        run.onSleepStep = [&] {
            ++sleeps;
            // Combined with the earlier result, so a single step without the running flag leaves
            // the value false for good.
            runningDuringDelay = runningDuringDelay && run->signalRunning();
        };
        run.onDelayFinished = [&](std::int64_t steps) { finished.push_back(steps); };
        // The pause shows that the script goes on: its message can appear only if the line after
        // the delay is reached.
        run->Runscript(folder.script({"delay " + c.argument, "pause ", "end"}));
        EXPECT_EQ(sleeps, c.steps) << c.argument;
        EXPECT_EQ(finished, std::vector<std::int64_t>{c.steps}) << c.argument;
        EXPECT_TRUE(runningDuringDelay) << "the delay uses the running flag as its own";
        ASSERT_EQ(run.messages.size(), 1u) << "the line after the delay runs";
        EXPECT_EQ(run.messages[0].first, Message::Pause);
        EXPECT_EQ(run.messages[0].second, "Pause im Skript. Bitte bestätigen Sie mit OK.");
        run.expectCleanEnd(true);
    }
}

TEST(ScriptPlayer, DelayThatIsNotAWholeNumberFailsAfterOneStepAndEndsCleanly) {
    TempFolder folder;
    HeadlessRun run;
    run->fields().setChecked(ToneCheck::chkLoop, false);
    long sleeps = 0;
    run.onSleepStep = [&] { ++sleeps; };
    run->Runscript(folder.script({"tone 440 1 0 0 80 ", "delay 1.5", "pause ", "end"}));
    // The one step comes before the error, so the argument is not rejected ahead of the wait.
    EXPECT_EQ(sleeps, 1);
    // A single message also means that the "pause " after the failed delay was never reached.
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].first, Message::Error);
    EXPECT_EQ(run.messages[0].second, "'1.5' is not a valid integer value");
    EXPECT_EQ(run->labels().back(), "Zeile 2: delay");
    run.expectCleanEnd(false);
}

TEST(ScriptPlayer, NextEndsADelayAndTheScriptGoesOn) {
    TempFolder folder;
    HeadlessRun run;
    long sleeps = 0;
    run.onSleepStep = [&] {
        // The full delay would take 10 x 10 = 100 steps. Comparing for equality presses Next once,
        // on the third step.
        if (++sleeps == 3)
            run->NextClick();
    };
    run->Runscript(folder.script({"delay 10", "pause ", "end"}));
    EXPECT_EQ(sleeps, 3);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].first, Message::Pause);
    run.expectCleanEnd(true);
}

TEST(ScriptPlayer, NextDuringAToneStartsTheNextLine) {
    TempFolder folder;
    HeadlessRun run;
    run.onProcessMessages = [&] {
        if (run->labels().back() == "Zeile 1: tone" && run.bytesPerOpening.size() == 1 &&
            run.bytesPerOpening[0] >= 2 * 16384)
            run->NextClick();
    };
    run->Runscript(folder.script({"tone 440 100 0 0 80 ", "tone 660 1 0 0 80 ", "end"}));
    ASSERT_EQ(run.bytesPerOpening.size(), 2u);
    // Played to its end, the first tone would give 100 x 22050 samples of 2 bytes, 4410000 bytes.
    EXPECT_LT(run.bytesPerOpening[0], 100 * 22050 * 2) << "the first tone was cut short";
    EXPECT_EQ(run.bytesPerOpening[1], kOneSecondToneBytes) << "the second tone played in full";
    EXPECT_EQ(run->labels().back(), "Zeile 3: end");
    run.expectCleanEnd(true);
}

TEST(ScriptPlayer, CancelDuringAToneStopsItAndEndsTheRun) {
    TempFolder folder;
    HeadlessRun run;
    run.onProcessMessages = [&] {
        // An entry in bytesPerOpening means that the first tone has reached the sink. The dialog
        // test keeps Cancel from being pressed again once the dialog has closed.
        if (!run.bytesPerOpening.empty() && run->scriptDialogVisible())
            run->CancelClick();
    };
    run->Runscript(folder.script({"tone 440 100 0 0 80 ", "tone 660 1 0 0 80 ", "end"}));
    EXPECT_EQ(run.sink().openCount(), 1);
    EXPECT_FALSE(run.sink().isOpen()) << "the sound stopped at once";
    EXPECT_EQ(run->labels(), std::vector<std::string>{"Zeile 1: tone"});
    EXPECT_TRUE(run.messages.empty());
    run.expectCleanEnd(true);
}

TEST(ScriptPlayer, RepeatStartsAgainAtLineOneWithoutLimit) {
    TempFolder folder;
    HeadlessRun run;
    int headers = 0;
    run.onProcessMessages = [&] {
        // The counter goes up only while the comment line is the latest label, because && skips
        // the increment otherwise. Cancel on the third count is what ends this script; "repeat "
        // would go on for ever.
        if (run->labels().back() == "Zeile 1: rem" && ++headers == 3)
            run->CancelClick();
    };
    run->Runscript(folder.script({kHeader, "tone 440 1 0 0 80 ", "repeat "}));
    EXPECT_EQ(run->labels(),
              (std::vector<std::string>{"Zeile 1: rem", "Zeile 2: tone", "Zeile 3: repeat", "Zeile 1: rem",
                                        "Zeile 2: tone", "Zeile 3: repeat", "Zeile 1: rem"}));
    // Two full passes play one tone each; the third is cancelled on its comment line, before its
    // tone.
    EXPECT_EQ(run.sink().openCount(), 2);
    run.expectCleanEnd(true);
}

TEST(ScriptPlayer, FailedStartEndsTheRunAfterItsLine) {
    // An empty openError leaves the sink working, so that the failure comes from the tone itself.
    const struct {
        const char* name;
        std::string openError;
        std::string line;
        std::string expected;
    } cases[] = {
        // A period of 0 seconds with Loop off leaves nothing for the first buffer.
        {"empty first buffer", "", "tone 440 0 0 0 80 ", "There must be at least one filled buffer"},
        {"device error", "Device or resource busy", "tone 440 1 0 0 80 ", "Device or resource busy"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        HeadlessRun run;
        if (!c.openError.empty())
            run.sink().failNextOpen(c.openError);
        run->Runscript(folder.script({c.line, "tone 440 1 0 0 80 ", "end"}));
        // Sound card failures are collected apart from the script's own messages.
        ASSERT_EQ(run.soundcardMessages.size(), 1u) << c.name;
        EXPECT_EQ(run.soundcardMessages[0],
                  "Soundcard Error! The system message returned by ALSA was: \r" + c.expected);
        // The second line is a tone that could play, so its missing label shows that the failure
        // ended the script and did not merely skip a line.
        EXPECT_EQ(run->labels(), std::vector<std::string>{"Zeile 1: tone"}) << c.name;
        EXPECT_TRUE(run.bytesPerOpening.empty()) << c.name;
        run.expectCleanEnd(true);
    }
}

TEST(ScriptPlayer, ADeviceLostDuringAToneEndsTheRunAsAFailedStartDoes) {
    TempFolder folder;
    HeadlessRun run;
    bool failed = false;
    run.onProcessMessages = [&] {
        // Once the first tone plays, the sound server goes away.
        if (!failed && run->signalRunning()) {
            // Set before the device fails, so that later passes do not fail it a second time.
            failed = true;
            run.sink().failDevice("Connection refused");
        }
    };
    run->Runscript(folder.script({"tone 440 5 0 0 80 ", "tone 440 1 0 0 80 ", "end"}));
    ASSERT_EQ(run.soundcardMessages.size(), 1u);
    EXPECT_EQ(run.soundcardMessages[0],
              "Soundcard Error! The system message returned by ALSA was: \rConnection refused");
    EXPECT_EQ(run->labels(), std::vector<std::string>{"Zeile 1: tone"}) << "the next line is not played";
    EXPECT_EQ(run.sink().openCount(), 1);
    run.expectCleanEnd(true);
}

TEST(ScriptPlayer, ScriptThatCannotBeOpenedEndsCleanly) {
    TempFolder folder;
    HeadlessRun run;
    run->fields().setChecked(ToneCheck::chkLoop, false);
    // Names a path inside the folder without creating a file there.
    const std::string path = folder.file("missing.tns");
    run->Runscript(path);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].first, Message::Error);
    EXPECT_EQ(run.messages[0].second, "Cannot open file \"" + path + "\". No such file or directory");
    // Labels appear as lines are reached, and a script that does not open has none.
    EXPECT_TRUE(run->labels().empty());
    run.expectCleanEnd(false);
}

TEST(ScriptPlayer, AFileThatCannotBeReadOrNeverEndsALineEndsCleanly) {
    // Declared outside the loop, because the table below takes its paths from this folder.
    TempFolder folder;
    const struct {
        std::string path;
        Message kind;
        std::string message;
    } cases[] = {
        // A read error is reported as one, not taken for an empty script.
        {folder.file(""), Message::Error, "Cannot read file \"" + folder.file("") + "\". Is a directory"},
        // An endless line is cut at the bound, not read until the memory runs out.
        {"/dev/zero", Message::InvalidCommand, "Ungültiger Befehl in Zeile 1"},
    };
    for (const auto& c : cases) {
        HeadlessRun run;
        run->Runscript(c.path);
        ASSERT_EQ(run.messages.size(), 1u) << c.path;
        EXPECT_EQ(run.messages[0].first, c.kind) << c.path;
        EXPECT_EQ(run.messages[0].second, c.message);
        EXPECT_EQ(run.sink().openCount(), 0) << c.path;
        run.expectCleanEnd(true);
    }
}

TEST(ScriptPlayer, TheFileIsReadOnceFromItsOpeningAndLinesAfterEndAreNeverRead) {
    TempFolder folder;
    HeadlessRun run;
    const std::string path = folder.script({"rem", "end", "bogus"});
    run->Runscript(path);
    EXPECT_TRUE(run.messages.empty());
    EXPECT_EQ(run->labels(), (std::vector<std::string>{"Zeile 1: rem", "Zeile 2: end"}));
}

} // namespace
} // namespace tovin

namespace tovin {
namespace {

// A rejected frequency field (here the sweep's end, above the bandwidth of 11025 Hz) makes every
// later tone line play the values of the last accepted tone: its period, and the phase step where
// the earlier sweep left it. So a 2-second tone line plays for that sweep's 10 seconds at a
// frequency it never named, as the rules say; each such line is noted, naming the field and range.
TEST(ScriptPlayer, ARejectedFieldPlaysTheLastAcceptedToneAndIsNoted) {
    TempFolder folder;
    HeadlessRun run;
    const std::string path = folder.script(
        {"sweep 100 5000 10 0 50 100 1", "sweep 100 20000 2 0 50 100 1", "tone 440 2 0 50 100 ", "end"});
    // A list for each line instead of one value, because the step changes during a sweep and has
    // to be seen to stay constant in the tone.
    std::map<std::string, std::vector<double>> phaseSteps; // by line label, while playing
    run.onProcessMessages = [&] {
        if (run->signalRunning())
            phaseSteps[run->lastLabel()].push_back(run->core().engineState().PhaseInc);
    };
    run->Runscript(path);

    // 26 buffers of 8192 samples make 212992, and a 27th would pass 220500. The one-second tone
    // differs in that its end falls within the first round of four buffers, which is played whole.
    const long tenSeconds = 26 * 16384; // 220500 samples; the buffer that reaches the end is not played
    ASSERT_GE(run.bytesPerOpening.size(), 3u);
    EXPECT_EQ(run.bytesPerOpening[0], tenSeconds);
    EXPECT_EQ(run.bytesPerOpening[1], tenSeconds) << "the rejected sweep plays the last period";
    EXPECT_EQ(run.bytesPerOpening[2], tenSeconds) << "the 2-second tone plays the last period";

    // The reference stays valid although the loop looks up another label, since a std::map does
    // not move its elements when it grows.
    const std::vector<double>& tone = phaseSteps["Zeile 3: tone"];
    // With no samples the loop below would check nothing and the test would pass.
    ASSERT_FALSE(tone.empty());
    // The phase step a real 440 Hz tone would have, 440 / 22050 x 2 pi or about 0.125. The ratio
    // is rounded to float first, because the comparison below is exact.
    const double fourForty = static_cast<float>(440.0L / 22050) * 2.0 * M_PI;
    for (double step : tone) {
        EXPECT_EQ(step, phaseSteps["Zeile 2: sweep"].back()) << "the step the sweep left, held";
        EXPECT_NE(step, fourForty);
    }

    const std::string note2 = rejectedLineNote(2, ToneText::fFinal, "20000", 22050);
    // The note for the tone line names the sweep's end field, as that is the field still holding
    // the rejected value.
    const std::string note3 = rejectedLineNote(3, ToneText::fFinal, "20000", 22050);
    EXPECT_EQ(run.rejectedNotes, (std::vector<std::string>{note2, note3}));
    // A rejected field is noted without a message, and the script plays on.
    EXPECT_TRUE(run.messages.empty());
}

} // namespace
} // namespace tovin
