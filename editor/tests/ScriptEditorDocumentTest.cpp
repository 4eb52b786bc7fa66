/*
 * Drives a script document through its public calls and compares the lines, captions, messages and
 * saved bytes that come out. Each test builds its own documents, so no state passes from one test
 * to another. Two ways of counting meet here: element() takes line numbers from 1, with 0 for the
 * clipboard, while StoreLine(), select() and selectedIndex() take tab indices from 0, and
 * StoreLine() takes -1 for the clipboard. Loading appends to the lines present, so a test that
 * wants the file's lines alone calls removeAllLines() first.
 */
#include "ScriptEditorDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovin::editor {
namespace {

using Strings = std::vector<std::string>;

// Fields not set here keep the record's defaults, so comparing an element with tone(...) also
// checks its duration, pulses and the rest.
ScriptLineRecord tone(const std::string& freq, const std::string& level) {
    ScriptLineRecord r;
    r.Command = 0;
    r.InitFreq = freq;
    r.Amplitude = level;
    return r;
}

// Loads `bytes` and returns the messages shown while reading, followed by the conversion error.
Strings load(ScriptEditorDocument& doc, const std::string& bytes) {
    Strings shown;
    ScriptEditorDocument::LoadReport report;
    report.message = [&shown](const std::string& m) { shown.push_back(m); };
    // The error goes last, so one list shows both which messages came and whether a conversion
    // ended the load. An empty list means neither happened.
    if (const auto error = doc.load(bytes, report))
        shown.push_back("error: " + *error);
    return shown;
}

// Stops at lineCount(), so neither the clipboard nor values kept beyond the last line show up. The
// tests use 0 for tone, 1 for sweep, 2 for delay, 3 for pause, 4 for repeat and 5 for end.
std::vector<int> commands(const ScriptEditorDocument& doc) {
    std::vector<int> c;
    for (int n = 1; n <= doc.lineCount(); ++n)
        c.push_back(doc.element(n).Command);
    return c;
}

TEST(ScriptEditorDocument, StartUpState) {
    ScriptEditorDocument doc;
    EXPECT_EQ(doc.tabCaptions(), Strings{"Zeile  1"});
    EXPECT_TRUE(doc.deleteEntries().empty());
    EXPECT_EQ(doc.selectedIndex(), 0);
    EXPECT_FALSE(doc.pasteAvailable());
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(doc.element(0).Command, kClipboardEmpty);
    const ScriptLineRecord defaults;
    // Starts at 1 because element 0 is the clipboard with its own empty mark. The elements beyond
    // the only line must hold the defaults too, since addLine() later shows them as they are.
    for (int n = 1; n < ScriptEditorDocument::kElements; ++n)
        ASSERT_EQ(doc.element(n), defaults) << n;
    EXPECT_EQ(defaults.Command, 5);
    EXPECT_EQ(defaults.InitFreq, "100");
    EXPECT_EQ(defaults.FinalFreq, "1000");
    EXPECT_EQ(defaults.Duration, "3");
    EXPECT_EQ(defaults.Amplitude, "100");
    EXPECT_EQ(defaults.Pulses, "0");
    EXPECT_EQ(defaults.DutyCycle, "50");
}

TEST(ScriptEditorDocument, AddDeleteAndNewKeepElementsBeyondTheLastLine) {
    ScriptEditorDocument doc;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc.addLine());
    EXPECT_EQ(doc.tabCaptions(), (Strings{"Zeile  1", "Zeile 2", "Zeile 3", "Zeile 4"}));
    EXPECT_EQ(doc.deleteEntries(), (Strings{"Zeile 2", "Zeile 3", "Zeile 4"}));
    EXPECT_EQ(doc.selectedIndex(), 3);
    EXPECT_EQ(commands(doc), (std::vector<int>{5, 5, 5, 5}));
    // The frequencies 100 to 400 tag the lines, so the shift after the delete can be followed
    // through InitFreq.
    for (int n = 1; n <= 4; ++n)
        doc.StoreLine(n - 1, tone(std::to_string(n * 100), "80"));

    // Deleting line 2 moves 3 and 4 up, drops the last tab and entry, and selects line 1.
    ASSERT_TRUE(doc.deleteLine("Zeile 2"));
    EXPECT_EQ(doc.tabCaptions(), (Strings{"Zeile  1", "Zeile 2", "Zeile 3"}));
    EXPECT_EQ(doc.deleteEntries(), (Strings{"Zeile 2", "Zeile 3"}));
    EXPECT_EQ(doc.selectedIndex(), 0);
    EXPECT_EQ(doc.element(1).InitFreq, "100");
    EXPECT_EQ(doc.element(2).InitFreq, "300");
    EXPECT_EQ(doc.element(3).InitFreq, "400");
    EXPECT_EQ(doc.element(4), ScriptLineRecord{}); // the element after the last line came in
    // A caption that is not among the entries makes deleteLine() return false.
    EXPECT_FALSE(doc.deleteLine("Zeile 7"));

    // New keeps the old values behind the new first line; Add Line brings line 2 back.
    doc.newScript();
    EXPECT_EQ(doc.tabCaptions(), Strings{"Line 1"});
    EXPECT_TRUE(doc.deleteEntries().empty());
    EXPECT_EQ(doc.element(1).Command, 5);
    EXPECT_EQ(doc.element(1).InitFreq, "100");
    EXPECT_FALSE(doc.modified());
    ASSERT_TRUE(doc.addLine());
    EXPECT_EQ(doc.tabCaptions(), (Strings{"Line 1", "Zeile 2"}));
    EXPECT_EQ(doc.element(2), tone("300", "80"));
}

TEST(ScriptEditorDocument, CopyAndPasteWholeLines) {
    ScriptEditorDocument doc;
    doc.addLine();
    ScriptLineRecord sweep;
    sweep.Command = 1;
    sweep.InitFreq = "20";
    sweep.FinalFreq = "20000";
    sweep.Duration = "9";
    sweep.Amplitude = "55";
    sweep.Logarithmic = true;
    sweep.PulsedOn = true;
    sweep.Pulses = "7";
    sweep.DutyCycle = "33";
    doc.StoreLine(0, sweep);
    doc.StoreLine(1, tone("440", "80"));
    // The stores above have modified the script; clearing the flag lets the next check see the
    // copy alone.
    doc.markUnmodified();

    doc.StoreLine(-1, doc.element(1)); // Copy on the sweep line is no change of the script
    EXPECT_TRUE(doc.pasteAvailable());
    EXPECT_FALSE(doc.modified());
    doc.select(1);
    doc.paste();
    EXPECT_EQ(doc.element(2), sweep);
    EXPECT_TRUE(doc.modified());
}

TEST(ScriptEditorDocument, OpenAndAppendOfASmallFile) {
    const std::string file = "rem Tovin Generator Script for Version 1.42 and 2\r\n"
                             "tone 440 5 0 0 80 \r\n"
                             "TONE 528 2 3 25 70 \r\n"
                             "end\r\n";
    ScriptEditorDocument doc;
    doc.StoreLine(0, tone("1", "1"));
    doc.removeAllLines();
    EXPECT_TRUE(load(doc, file).empty());
    EXPECT_EQ(doc.tabCaptions(), (Strings{"Zeile 1", "Zeile 2", "Zeile 3"}));
    EXPECT_EQ(doc.deleteEntries(), (Strings{"Zeile 1", "Zeile 2", "Zeile 3"}));
    // The rem line makes no script line, but end does, as command 5.
    EXPECT_EQ(commands(doc), (std::vector<int>{0, 0, 5}));
    EXPECT_EQ(doc.selectedIndex(), 0);
    // The fields after the frequency are duration, pulses, duty cycle and level, so "528 2 3 25
    // 70" gives 2, 3, 25 and 70. The keyword's case does not matter, and "0 0" in the first tone
    // leaves it unpulsed.
    const ScriptLineRecord& second = doc.element(2);
    EXPECT_EQ(second.InitFreq, "528");
    EXPECT_EQ(second.Duration, "2");
    EXPECT_TRUE(second.PulsedOn);
    EXPECT_EQ(second.Pulses, "3");
    EXPECT_EQ(second.DutyCycle, "25");
    EXPECT_EQ(second.Amplitude, "70");
    EXPECT_EQ(second.FinalFreq, "1000"); // not set by a tone line: the element's own value stays
    EXPECT_FALSE(doc.element(1).PulsedOn);

    EXPECT_TRUE(load(doc, file).empty()); // Append
    EXPECT_EQ(doc.tabCaptions().size(), 6u);
    EXPECT_EQ(doc.deleteEntries().back(), "Zeile 6");
    // Appending keeps the first end where it is, so a 5 now stands in the middle of the script.
    EXPECT_EQ(commands(doc), (std::vector<int>{0, 0, 5, 0, 0, 5}));
    EXPECT_EQ(doc.element(5).InitFreq, "528");
}

TEST(ScriptEditorDocument, MessagesStopsAndConversionErrors) {
    // The file's bytes, the messages expected in order, and the commands of the lines left in the
    // document afterwards.
    struct Case {
        std::string bytes;
        Strings shown;
        std::vector<int> commands;
    };
    // A line that is blank or begins with a space is reported and ends the reading, so the second
    // and third cases store nothing. An unknown word is reported and skipped: after bogus, delay
    // is still stored. repeat is stored and ends the reading, so the pause behind it is missing. A
    // failed conversion keeps the lines before it but not its own, and a missing field converts as
    // an empty text, as in the sweep case.
    const std::vector<Case> cases = {
        // No header needed; reading ends with the file, whose end reads as an empty line.
        {"tone 440 1 0 0 80\npause", {"Invalid command in line 3"}, {0, 3}},
        {" tone 440 1 0 0 80\r\nend\r\n", {"Invalid command in line 1"}, {}},
        {"\r\ntone 440 1 0 0 80\r\n", {"Invalid command in line 1"}, {}},
        {"bogus\r\ndelay 4\r\nrem x y\r\nrepeat \r\npause\r\n", {"Invalid command in line 1"}, {2, 4}},
        {"pause\r\ntone 440 1 x 0 80\r\nend\r\n", {"error: 'x' is not a valid integer value"}, {3}},
        {"sweep 1 2 3\r\n", {"error: '' is not a valid integer value"}, {}},
    };
    for (const Case& c : cases) {
        ScriptEditorDocument doc;
        doc.removeAllLines();
        EXPECT_EQ(load(doc, c.bytes), c.shown) << c.bytes;
        EXPECT_EQ(commands(doc), c.commands) << c.bytes;
    }
}

TEST(ScriptEditorDocument, ReadingStopsAtTheHundredthLine) {
    std::string file;
    for (int i = 1; i <= 150; ++i)
        file += "tone " + std::to_string(i) + " 1 0 0 80\r\n";
    file += "bogus\r\n";
    ScriptEditorDocument doc;
    EXPECT_TRUE(load(doc, file).empty()); // the bogus line after the stop is never read
    EXPECT_EQ(doc.lineCount(), 100);
    EXPECT_EQ(doc.element(1).Command, 5); // the start-up line stays line 1
    EXPECT_EQ(doc.element(2).InitFreq, "1");
    EXPECT_EQ(doc.element(100).InitFreq, "99");
    // The element behind the limit exists but must stay untouched: tone 100 is not stored in it.
    EXPECT_EQ(doc.element(101), ScriptLineRecord{});
    EXPECT_FALSE(doc.addLine());
    EXPECT_EQ(doc.tabCaptions().back(), "Zeile 100");
    EXPECT_TRUE(load(doc, file).empty()); // a full script reads nothing more
    EXPECT_EQ(doc.lineCount(), 100);
}

// Whatever a file holds, it is read by the rules: no crash, no endless read, lines within limits.
TEST(ScriptEditorDocument, BadInputIsReadByTheRules) {
    std::string garbage;
    // A fixed seed makes the bytes the same on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition.
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        garbage.push_back(static_cast<char>((state >> 16) & 0xFF));
    }
    // Thousands of fields, still within the reader's line bound.
    std::string manyFields = "tone";
    for (int i = 0; i < 20000; ++i)
        manyFields += " 7";
    std::string longLine = "delay " + std::string(5'000'000, '9');
    std::string noLineEnds(1'000'000, 'x');
    std::string manyBadLines;
    for (int i = 0; i < 20000; ++i)
        manyBadLines += "nonsense\n";
    manyBadLines += "end\n";

    // Checks only what must hold for each of these inputs: the line limit, the two message forms,
    // and that the document can still be saved.
    for (const std::string* bytes : {&garbage, &manyFields, &longLine, &noLineEnds, &manyBadLines}) {
        ScriptEditorDocument doc;
        doc.removeAllLines();
        const Strings shown = load(doc, *bytes);
        EXPECT_LE(doc.lineCount(), ScriptEditorDocument::kMaxLines);
        for (const std::string& s : shown)
            EXPECT_TRUE(s.rfind("Invalid command in line ", 0) == 0 || s.rfind("error: ", 0) == 0) << s;
        EXPECT_FALSE(doc.saveBytes().empty());
    }

    ScriptEditorDocument doc;
    doc.removeAllLines();
    EXPECT_EQ(load(doc, manyFields), Strings{"Invalid command in line 2"});
    ASSERT_EQ(doc.lineCount(), 1);
    EXPECT_EQ(doc.element(1).InitFreq, "7");
    doc.removeAllLines();
    // A line beyond the reader's bound is no command, and reading ends there.
    EXPECT_EQ(load(doc, longLine), Strings{"Invalid command in line 1"});
    EXPECT_EQ(doc.lineCount(), 0);
    doc.removeAllLines();
    EXPECT_EQ(load(doc, noLineEnds), Strings{"Invalid command in line 1"});
    doc.removeAllLines();
    const Strings shown = load(doc, manyBadLines);
    EXPECT_EQ(shown.size(), 20000u);
    EXPECT_EQ(shown.back(), "Invalid command in line 20000");
    EXPECT_EQ(commands(doc), std::vector<int>{5});
}

TEST(ScriptEditorDocument, SaveBytesAndNames) {
    ScriptEditorDocument doc;
    ScriptLineRecord t = tone("440", "80");
    t.Duration = "5";
    t.Pulses = "4"; // written as "0 0" while the line is not pulsed
    doc.StoreLine(0, t);
    // The tone replaced the start-up line, so the document holds no end command; saving writes the
    // closing end anyway, even for a document without lines.
    EXPECT_EQ(doc.saveBytes(), "rem Tovin Generator Script for Version 1.42 and 2\r\n"
                               "tone 440 5 0 0 80 \r\n"
                               "end\r\n");
    doc.removeAllLines();
    EXPECT_EQ(doc.saveBytes(), "rem Tovin Generator Script for Version 1.42 and 2\r\nend\r\n");

    // The extension is added unless the name ends in exactly ".tns". The comparison heeds case,
    // and a ".tns" inside the name does not count.
    EXPECT_EQ(ScriptEditorDocument::scriptFileName("Test"), "Test.tns");
    EXPECT_EQ(ScriptEditorDocument::scriptFileName("Test.tns"), "Test.tns");
    EXPECT_EQ(ScriptEditorDocument::scriptFileName("Test.TNS"), "Test.TNS.tns");
    EXPECT_EQ(ScriptEditorDocument::scriptFileName("a.tns.txt"), "a.tns.txt.tns");
}

TEST(ScriptEditorDocument, ModifiedTracksChangesOfTheScriptOnly) {
    ScriptEditorDocument doc;
    doc.StoreLine(0, doc.element(1)); // storing what is there changes nothing
    EXPECT_FALSE(doc.modified());
    doc.StoreLine(-1, tone("1", "2"));
    EXPECT_FALSE(doc.modified());
    doc.StoreLine(0, tone("1", "2"));
    EXPECT_TRUE(doc.modified());
    doc.markUnmodified();
    doc.addLine();
    EXPECT_TRUE(doc.modified());
    // Cleared before each step so that the following check sees that one change.
    doc.markUnmodified();
    doc.deleteLine("Zeile 2");
    EXPECT_TRUE(doc.modified());
    // A new script counts as unmodified although its lines have just changed.
    doc.newScript();
    EXPECT_FALSE(doc.modified());
}

} // namespace
} // namespace tovin::editor
