/*
 * Tests the script format from raw bytes up to files on disk: line splitting, the player's field
 * slots, the editor's reader, the writer and the file functions. Small helpers turn bytes into
 * lines and lines into slot contents, so that a case can be written as input next to expected
 * output. The round-trip test feeds one written script to both readers, which ties the field
 * positions of the writer to theirs. The file tests work in a folder of their own that is made
 * before and removed after each test.
 */
#include "ScriptDocument.h"
#include "ScriptFile.h"
#include "ScriptLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <sys/stat.h>

namespace tovin {
namespace {

namespace fs = std::filesystem;

// The reader learns of the end only by running into it, so a file that closes with a line end
// gives one more, empty entry: "rem a\r\n" becomes "rem a" and "". Even an empty file gives one
// line.
std::vector<std::string> allLines(const std::string& bytes) {
    std::istringstream in(bytes);
    ScriptLineReader reader(in);
    std::vector<std::string> lines;
    while (!reader.atEnd())
        lines.push_back(reader.readLine());
    return lines;
}

// The player's view of a file: the slots after each line, as the player splits them.
std::vector<std::array<std::string, 9>> playerSlots(const std::vector<std::string>& lines) {
    // One object serves all lines, because texts carried over from earlier lines are part of what
    // the tests check.
    PlayerFieldSlots slots;
    std::vector<std::array<std::string, 9>> out;
    for (const std::string& line : lines) {
        // Trimmed first, as split requires. A trailing blank left in place would open one more
        // slot and empty it.
        slots.split(trimControlChars(line));
        std::array<std::string, 9> copy;
        for (int i = 1; i <= 9; ++i)
            copy[static_cast<std::size_t>(i - 1)] = slots.field(i);
        out.push_back(copy);
    }
    return out;
}

// One input with the lines expected from allLines, including the empty one after a final line end.
struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(ScriptLineReader, SplitsLinesAsBothReadersDo) {
    // Some literals are broken after a hex escape because a following "d" or "e" would be taken as
    // another hex digit. In "cr cr lf" the first CR has no LF behind it and is dropped, while the
    // second one ends the line.
    const std::vector<LineCase> cases = {
        {"crlf", "rem a\r\ntone 1\r\n", {"rem a", "tone 1", ""}},
        {"lf", "rem a\ntone 1\n", {"rem a", "tone 1", ""}},
        {"no line end at the end", "rem a\r\nend", {"rem a", "end"}},
        {"lone cr dropped", "to\rne 1\r\nend\r", {"tone 1", "end"}},
        {"cr cr lf", "end\r\r\n", {"end", ""}},
        {"0x1A ends the file",
         "rem\r\nen\x1A"
         "d\r\nnever\r\n",
         {"rem", "en"}},
        {"0x1A at a line start", "rem\r\n\x1Atone\r\n", {"rem", ""}},
        {"empty file", "", {""}},
        {"blank lines kept", "\r\n\r\nend", {"", "", "end"}},
        // No byte order mark is recognised: it stays part of the first line.
        {"bom is text", "\xEF\xBB\xBFrem\r\n", {"\xEF\xBB\xBFrem", ""}},
        {"utf-8 passes through",
         "rem Gr\xC3\xBC\xC3\x9F"
         "e\n",
         {"rem Gr\xC3\xBC\xC3\x9F"
          "e",
          ""}},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(allLines(c.bytes), c.lines) << c.name;
}

TEST(ScriptLineReader, PastTheEndEveryLineIsEmptyAndRewindStartsAgain) {
    std::istringstream in("rem\r\nend");
    ScriptLineReader reader(in);
    EXPECT_EQ(reader.readLine(), "rem");
    // This line has no line end, so the reader meets the end of the file here and sets its end
    // flag; the two reads below no longer touch the stream.
    EXPECT_EQ(reader.readLine(), "end");
    EXPECT_EQ(reader.readLine(), "");
    EXPECT_EQ(reader.readLine(), "");
    // The stream has its end and fail bits set by now, so this also checks that rewind clears them
    // before it seeks.
    reader.rewind();
    EXPECT_FALSE(reader.atEnd());
    EXPECT_EQ(reader.readLine(), "rem");
}

// Serves `size` bytes of `fill`, then the end: a file that is one endless line as far as any
// script is concerned.
class OneLongLine : public std::streambuf {
public:
    OneLongLine(std::size_t size, char fill) : m_left(size), m_fill(fill) {}
    // Bytes handed to the stream so far, counted in whole chunks; it may exceed what the reader
    // has consumed by up to one chunk.
    std::size_t served() const { return m_served; }

protected:
    // Called by the stream when the current chunk is used up. It refills the same array, so 64 MiB
    // can be served from 4096 bytes of memory.
    int_type underflow() override {
        if (m_left == 0)
            return traits_type::eof();
        // The last chunk is shorter when the size is not a multiple of 4096.
        const std::size_t n = std::min(m_left, m_chunk.size());
        m_chunk.fill(m_fill);
        setg(m_chunk.data(), m_chunk.data(), m_chunk.data() + n);
        m_left -= n;
        m_served += n;
        // to_int_type keeps a fill byte of 0xFF from being mistaken for the end of file.
        return traits_type::to_int_type(m_chunk[0]);
    }

private:
    std::array<char, 4096> m_chunk{};
    std::size_t m_left;
    std::size_t m_served = 0;
    char m_fill;
};

TEST(ScriptLineReader, ALineBeyondTheBoundIsCutAndEndsTheFile) {
    const std::size_t bound = ScriptLineReader::kMaxLineBytes;
    {
        // Exactly at the bound is still a line.
        std::istringstream in(std::string(bound, 'a') + "\r\nend");
        ScriptLineReader reader(in);
        // The CR LF after the last allowed byte is seen before the length is tested, so the line
        // is complete and the next one can still be read.
        EXPECT_EQ(reader.readLine().size(), bound);
        EXPECT_FALSE(reader.lineTooLong());
        EXPECT_EQ(reader.readLine(), "end");
    }
    // 64 MiB without a line end is read no further than the bound.
    OneLongLine source(64u << 20, 'x');
    std::istream in(&source);
    ScriptLineReader reader(in);
    EXPECT_EQ(reader.readLine().size(), bound);
    EXPECT_TRUE(reader.lineTooLong());
    EXPECT_TRUE(reader.atEnd());
    // The reader has to see byte 65537 to know that the line is too long. That takes 17 chunks of
    // 4096, or 69632 bytes, which is below the limit of 73728 tested here.
    EXPECT_LT(source.served(), bound + 8192);
    // The rest of the long line is not returned as a new line, and the flag describes the latest
    // read only, so it is false again.
    EXPECT_EQ(reader.readLine(), "");
    EXPECT_FALSE(reader.lineTooLong());
}

TEST(ScriptLineReader, AReadErrorIsNotTheEndOfTheFile) {
    // A folder opens as a stream on Linux; reading it fails with EISDIR.
    std::ifstream in(fs::temp_directory_path(), std::ios::binary);
    // Makes sure that the failure below comes from reading and not from opening.
    ASSERT_TRUE(in.is_open());
    ScriptLineReader reader(in);
    try {
        reader.readLine();
        ADD_FAILURE() << "a read error passed as the end of the file";
    } catch (const ScriptReadError& e) {
        // This is the system's text for EISDIR, so errno must have survived from the failed read
        // to the throw.
        EXPECT_STREQ(e.what(), "Is a directory");
    }
}

TEST(EditorReader, ALineBeyondTheBoundIsAnInvalidCommandAndStops) {
    // Starts like a valid tone, so taking the cut text as a command would yield a second line
    // instead of a message.
    const std::string longLine = "tone 440 1 0 0 80 " + std::string(ScriptLineReader::kMaxLineBytes, 'x');
    const EditorReadResult r = readEditorScript("pause \r\n" + longLine + "\r\nend\r\n");
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].command, ScriptCommand::Pause);
    // One message and no End line: the overlong line reads as an empty keyword, which stops the
    // reader before "end".
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "Invalid command in line 2");
}

TEST(PlayerReader, TrimsEverythingUpToBlankAtBothEnds) {
    // Tabs, CR and the control characters 0x01 and 0x1F go from the ends; the blanks between the
    // fields stay.
    EXPECT_EQ(trimControlChars(" \t\x01tone 440 5\t \r\x1F"), "tone 440 5");
    EXPECT_EQ(trimControlChars(" \t "), "");
    // Bytes above 0x7F are text, not control characters.
    EXPECT_EQ(trimControlChars("\xC3\xA4 "), "\xC3\xA4");
}

TEST(PlayerReader, FieldsKeepEarlierLinesTextsByPosition) {
    // The lines are split in this order into the same slots, so each expected row below depends on
    // the rows above it.
    const auto slots = playerSlots({
        "tone 440 5 0 0 80",
        "tone 528",     // fields 3 to 6 come from the line before
        "tone  330 2",  // two blanks: an empty frequency, every value one to the right
        "Tone 1 000 5", // capital keyword is kept as written
        "pause",
    });
    using S = std::array<std::string, 9>;
    EXPECT_EQ(slots[0], (S{"tone", "440", "5", "0", "0", "80", "", "", ""}));
    EXPECT_EQ(slots[1], (S{"tone", "528", "5", "0", "0", "80", "", "", ""}));
    // The second blank opens field 3, so 330 lands there and 2 in field 4. Fields 5 and 6 are
    // still those of the first line.
    EXPECT_EQ(slots[2], (S{"tone", "", "330", "2", "0", "80", "", "", ""}));
    EXPECT_EQ(slots[3], (S{"Tone", "1", "000", "5", "0", "80", "", "", ""}));
    // "pause" has no blank and replaces field 1 alone; the other eight show the line before.
    EXPECT_EQ(slots[4], (S{"pause", "1", "000", "5", "0", "80", "", "", ""}));
}

TEST(PlayerReader, EachBlankEmptiesTheSlotItOpensAndTenthFieldIsIgnored) {
    PlayerFieldSlots slots;
    // Exactly nine fields, which fills all slots so that leftovers can be seen after the next
    // split.
    slots.split("sweep 100 200 3 0 0 80 1 x");
    EXPECT_EQ(slots.field(9), "x");
    // Passed without trimming on purpose: the two blanks at the end open fields 3 and 4 and leave
    // them empty.
    slots.split("a b  ");
    EXPECT_EQ(slots.field(3), "");
    EXPECT_EQ(slots.field(4), "");
    EXPECT_EQ(slots.field(5), "0"); // not reached by this line
    // The blank after "9" would open a tenth field and ends the split, so "10" is not appended to
    // field 9.
    slots.split("rem 2 3 4 5 6 7 8 9 10 11 12");
    EXPECT_EQ(slots.field(1), "rem");
    EXPECT_EQ(slots.field(9), "9");
}

TEST(EditorReader, ReadsTheLinesOfAWrittenScript) {
    const EditorReadResult r =
        readEditorScript(std::string("rem Tovin Generator Script for Version 1.42 and 2\r\n"
                                     "tone 440 5 0 0 80 \r\n"
                                     "sweep 100 1,5e3 3 4 25 90 1 \r\n"
                                     "delay 2\r\n"
                                     "pause \r\n"
                                     "end\r\n"));
    ASSERT_FALSE(r.conversionError);
    EXPECT_TRUE(r.messages.empty());
    ASSERT_EQ(r.lines.size(), 5u);
    const ReadScriptLine& tone = r.lines[0];
    EXPECT_EQ(tone.command, ScriptCommand::Tone);
    EXPECT_EQ(tone.lineNumber, 2);
    EXPECT_EQ(tone.initFreq, "440");
    EXPECT_EQ(tone.duration, "5");
    EXPECT_EQ(tone.pulses, "0");
    // Compares with false instead of using EXPECT_FALSE: an unset optional differs from false, so
    // this also proves that the tone line did set the switch.
    EXPECT_EQ(tone.pulsedOn, false);
    EXPECT_EQ(tone.dutyCycle, "0");
    EXPECT_EQ(tone.amplitude, "80");
    EXPECT_FALSE(tone.finalFreq); // a tone line leaves the final frequency alone
    // Here the optional itself is tested: the flag is absent, not present with the value false.
    EXPECT_FALSE(tone.logarithmic);
    const ReadScriptLine& sweep = r.lines[1];
    EXPECT_EQ(sweep.command, ScriptCommand::Sweep);
    EXPECT_EQ(sweep.initFreq, "100");
    // Frequencies are not converted while reading, so the comma and the exponent come back as
    // written.
    EXPECT_EQ(sweep.finalFreq, "1,5e3");
    EXPECT_EQ(sweep.duration, "3");
    EXPECT_EQ(sweep.pulses, "4");
    EXPECT_EQ(sweep.pulsedOn, true);
    EXPECT_EQ(sweep.dutyCycle, "25");
    EXPECT_EQ(sweep.amplitude, "90");
    EXPECT_EQ(sweep.logarithmic, true);
    EXPECT_EQ(r.lines[2].command, ScriptCommand::Delay);
    EXPECT_EQ(r.lines[2].duration, "2");
    // Absent rather than empty, so that a delay leaves the frequency shown by the editor alone.
    EXPECT_FALSE(r.lines[2].initFreq);
    EXPECT_EQ(r.lines[3].command, ScriptCommand::Pause);
    EXPECT_FALSE(r.lines[3].duration);
    EXPECT_EQ(r.lines[4].command, ScriptCommand::End);
}

// An input with the commands that must be accepted and the line numbers that must be reported,
// both in file order.
struct EditorCase {
    const char* name;
    std::string bytes;
    std::vector<ScriptCommand> commands;
    std::vector<int> messageLines;
};

TEST(EditorReader, KeywordsStopsAndMessages) {
    using C = ScriptCommand;
    const std::vector<EditorCase> cases = {
        {"capitals are commands", "TONE 1 2 0 0 3\r\nEnD\r\n", {C::Tone, C::End}, {}},
        {"unknown keyword skipped, reading goes on",
         "rem\r\nbogus 1\r\npause \r\nend\r\n",
         {C::Pause, C::End},
         {2}},
        {"no end: the line after the last one", "rem\r\ntone 1 2 0 0 3 \r\n", {C::Tone}, {3}},
        {"no end and no last line end", "rem\r\ntone 1 2 0 0 3", {C::Tone}, {3}},
        {"leading blank empties the keyword", " tone 1 2 0 0 3\r\nend\r\n", {}, {1}},
        {"empty line stops", "pause \r\n\r\nend\r\n", {C::Pause}, {2}},
        {"nothing after repeat is read", "repeat \r\nbogus\r\nend\r\n", {C::Repeat}, {}},
        {"nothing after end is read", "end\r\nbogus\r\n", {C::End}, {}},
        {"0x1A ends the file",
         "pause \r\n\x1A"
         "end\r\n",
         {C::Pause},
         {2}},
        {"tab is part of the keyword", "end\t\r\n", {}, {1, 2}},
        {"empty file", "", {}, {1}},
    };
    for (const EditorCase& c : cases) {
        const EditorReadResult r = readEditorScript(c.bytes);
        // Reduced to commands and line numbers, so that whole lists can be compared and a surplus
        // or missing entry shows up.
        std::vector<ScriptCommand> commands;
        for (const ReadScriptLine& line : r.lines)
            commands.push_back(line.command);
        std::vector<int> messageLines;
        for (const ScriptReadMessage& m : r.messages) {
            messageLines.push_back(m.lineNumber);
            EXPECT_EQ(m.text, "Invalid command in line " + std::to_string(m.lineNumber)) << c.name;
        }
        EXPECT_EQ(commands, c.commands) << c.name;
        EXPECT_EQ(messageLines, c.messageLines) << c.name;
        // The pulse fields in this table are whole numbers, so a conversion error would mean that
        // the fields were split wrongly.
        EXPECT_FALSE(r.conversionError) << c.name;
    }
}

TEST(EditorReader, MessageRemembersHowManyLinesCameBefore) {
    const EditorReadResult r = readEditorScript(std::string("pause \r\nx\r\npause \r\nend\r\n"));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].linesBefore, 1u);
}

TEST(EditorReader, FieldsShiftOnExtraBlanks) {
    // Two blanks: empty frequency, values one to the right. A blank inside "1 000" splits it.
    EditorReadResult r = readEditorScript(std::string("tone  440 5 0 0 80\r\ntone 1 000 5 0 0 80\r\n"));
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].initFreq, "");
    // The fields are "tone", "", "440", "5", "0", "0", "80": the duration reads field 3 and the
    // pulse rate field 4. The 80 ends up in field 7, which a tone does not use.
    EXPECT_EQ(r.lines[0].duration, "440");
    EXPECT_EQ(r.lines[0].pulses, "5");
    EXPECT_EQ(r.lines[0].pulsedOn, true);
    EXPECT_EQ(r.lines[0].amplitude, "0");
    EXPECT_EQ(r.lines[1].initFreq, "1");
    // "1 000" becomes fields 2 and 3, so the intended duration of 5 is read as the pulse rate. No
    // error arises, because 5 is a whole number.
    EXPECT_EQ(r.lines[1].duration, "000");
    EXPECT_EQ(r.lines[1].pulses, "5");
    EXPECT_EQ(r.lines[1].dutyCycle, "0");
    EXPECT_EQ(r.lines[1].amplitude, "0");
}

TEST(EditorReader, PulseRateMustBeAWholeNumber) {
    // The rate is field 4 of a tone and field 5 of a sweep. "tone 440 5" has no field 4, which is
    // converted as an empty text and fails.
    const struct {
        std::string bytes;
        std::string error;
        std::size_t linesKept;
    } cases[] = {
        {"pause \r\ntone 440 5 x 0 80\r\nend\r\n", "'x' is not a valid integer value", 1},
        {"tone 440 5\r\nend\r\n", "'' is not a valid integer value", 0},
        {"sweep 1 2 3 1.5 0 80 1\r\nend\r\n", "'1.5' is not a valid integer value", 0},
    };
    for (const auto& c : cases) {
        const EditorReadResult r = readEditorScript(c.bytes);
        // Fatal on purpose: the next check dereferences the optional.
        ASSERT_TRUE(r.conversionError) << c.bytes;
        EXPECT_EQ(*r.conversionError, c.error);
        // Lines accepted before the bad one are kept, while the bad line itself is not among them.
        EXPECT_EQ(r.lines.size(), c.linesKept);
    }
    // Other value fields pass unchanged; a pulse rate of 0 or below turns the pulse switch off.
    const EditorReadResult r =
        readEditorScript(std::string("tone abc 5 -2 50 x\r\nsweep 1 2 3 0 50 80 0\r\n"));
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].initFreq, "abc");
    EXPECT_EQ(r.lines[0].pulsedOn, false);
    EXPECT_EQ(r.lines[0].pulses, "-2");
    EXPECT_EQ(r.lines[0].amplitude, "x");
    // Field 8 is "0", so the flag is present and false, unlike on a tone line, where it is absent.
    EXPECT_EQ(r.lines[1].logarithmic, false);
}

TEST(EditorReader, FieldsBeyondTwentyFiveAreIgnored) {
    // Field n holds the text "wn", so a wrong cut would show in the last field. The line has 30
    // fields in all.
    std::string line = "rem";
    for (int i = 2; i <= 30; ++i)
        line += " w" + std::to_string(i);
    const std::vector<std::string> fields = splitEditorFields(line);
    ASSERT_EQ(fields.size(), 25u);
    EXPECT_EQ(fields[24], "w25");
    // The same long line through the whole reader: "rem" is skipped however many fields follow it,
    // and "end" closes the script without a message.
    EXPECT_TRUE(readEditorScript(line + "\r\nend\r\n").messages.empty());
}

TEST(ScriptWriter, OneToneScriptBytes) {
    ScriptLineValues tone;
    tone.command = ScriptCommand::Tone;
    tone.initFreq = "440";
    tone.duration = "5";
    tone.amplitude = "80";
    // Together with the duty cycle below, a text that must not reach the file.
    tone.pulses = "7"; // the pulse switch is off: written as "0 0"
    tone.dutyCycle = "30";
    // Compared as whole bytes, including the blank after the amplitude, the CR LF ends and the
    // closing "end" that the caller did not supply.
    EXPECT_EQ(writeScript({tone}), "rem Tovin Generator Script for Version 1.42 and 2\r\n"
                                   "tone 440 5 0 0 80 \r\n"
                                   "end\r\n");
}

TEST(ScriptWriter, LineFormsAndClosingEnd) {
    ScriptLineValues sweep;
    sweep.command = ScriptCommand::Sweep;
    sweep.initFreq = "100";
    sweep.finalFreq = "1000,5";
    sweep.duration = "3";
    sweep.amplitude = "90";
    sweep.pulsedOn = true;
    sweep.pulses = "0"; // switched on with rate 0: the texts are written as they are
    sweep.dutyCycle = "25";
    sweep.logarithmic = true;
    ScriptLineValues delay;
    delay.command = ScriptCommand::Delay;
    delay.duration = "2";
    ScriptLineValues pause;
    pause.command = ScriptCommand::Pause;
    ScriptLineValues repeat;
    repeat.command = ScriptCommand::Repeat;
    // Left as constructed, since End is the default command.
    ScriptLineValues end;

    // Field 8 carries the logarithmic flag as 1 or 0; the same line with the flag off follows.
    EXPECT_EQ(formatScriptLine(sweep), "sweep 100 1000,5 3 0 25 90 1 ");
    sweep.logarithmic = false;
    EXPECT_EQ(formatScriptLine(sweep), "sweep 100 1000,5 3 0 25 90 0 ");
    // Unlike the tone, sweep, pause and repeat forms, a delay is written without a blank at its
    // end.
    EXPECT_EQ(formatScriptLine(delay), "delay 2");
    EXPECT_EQ(formatScriptLine(pause), "pause ");
    EXPECT_EQ(formatScriptLine(repeat), "repeat ");
    EXPECT_EQ(formatScriptLine(end), "end");

    const std::string header = "rem Tovin Generator Script for Version 1.42 and 2\r\n";
    EXPECT_EQ(writeScript({delay}), header + "delay 2\r\nend\r\n");
    EXPECT_EQ(writeScript({pause}), header + "pause \r\nend\r\n");
    // A final Repeat closes the script, so no "end" is added after it.
    EXPECT_EQ(writeScript({delay, repeat}), header + "delay 2\r\nrepeat \r\n");
    EXPECT_EQ(writeScript({end}), header + "end\r\n");
    // Here the Repeat is not the last line, so the closing "end" is written.
    EXPECT_EQ(writeScript({repeat, pause}), header + "repeat \r\npause \r\nend\r\n");
    // No lines: still closed with "end", so the player ends without an error.
    EXPECT_EQ(writeScript({}), header + "end\r\n");
}

TEST(ScriptFormatRoundTrip, WriterToBothReaders) {
    // Pulses are on for the tone and off for the sweep, so both written forms pass through both
    // readers.
    ScriptLineValues tone;
    tone.command = ScriptCommand::Tone;
    tone.initFreq = "440,5";
    tone.duration = "5";
    tone.amplitude = "80";
    tone.pulsedOn = true;
    tone.pulses = "4";
    tone.dutyCycle = "12.5";
    ScriptLineValues sweep;
    sweep.command = ScriptCommand::Sweep;
    sweep.initFreq = "100";
    sweep.finalFreq = "8000";
    sweep.duration = "2";
    sweep.amplitude = "70";
    sweep.logarithmic = true;
    ScriptLineValues delay;
    delay.command = ScriptCommand::Delay;
    delay.duration = "3";
    const std::string bytes = writeScript({tone, sweep, delay});

    const EditorReadResult r = readEditorScript(bytes);
    ASSERT_TRUE(r.messages.empty());
    // Three lines were given to the writer; the fourth is the closing "end" it added.
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0].initFreq, "440,5");
    EXPECT_EQ(r.lines[0].pulsedOn, true);
    EXPECT_EQ(r.lines[0].pulses, "4");
    EXPECT_EQ(r.lines[0].dutyCycle, "12.5");
    EXPECT_EQ(r.lines[0].amplitude, "80");
    EXPECT_EQ(r.lines[1].finalFreq, "8000");
    EXPECT_EQ(r.lines[1].pulsedOn, false);
    // The sweep was written with its pulses off, so it comes back with "0" rather than the empty
    // text it started with.
    EXPECT_EQ(r.lines[1].dutyCycle, "0");
    EXPECT_EQ(r.lines[1].logarithmic, true);
    EXPECT_EQ(r.lines[2].duration, "3");
    EXPECT_EQ(r.lines[3].command, ScriptCommand::End);

    const auto slots = playerSlots(allLines(bytes));
    ASSERT_EQ(slots.size(), 6u); // header, three lines, end, and the empty read after the end
    using S = std::array<std::string, 9>;
    EXPECT_EQ(slots[0][0], "rem");
    EXPECT_EQ(slots[0][8], "2"); // the header has exactly nine fields
    // Fields 7 to 9 are left over from the header, whose last three words are "1.42", "and" and
    // "2". The blank at the end of the tone line is trimmed first, otherwise field 7 would be
    // empty.
    EXPECT_EQ(slots[1], (S{"tone", "440,5", "5", "4", "12.5", "80", "1.42", "and", "2"}));
    // A sweep fills eight fields, so the "2" of the header remains in field 9 alone.
    EXPECT_EQ(slots[2], (S{"sweep", "100", "8000", "2", "0", "0", "70", "1", "2"}));
    EXPECT_EQ(slots[3][0], "delay");
    EXPECT_EQ(slots[3][1], "3");
    EXPECT_EQ(slots[4][0], "end");
}

class ScriptFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        m_dir = fs::temp_directory_path() / ("tovin_script_file_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    // Runs after a failed assertion as well, so no folder stays behind.
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(ScriptFileTest, WritesReplacesAndReadsBackBytes) {
    const std::string path = (m_dir / "a.tns").string();
    writeScriptFile(path, "first\r\n");
    EXPECT_EQ(readScriptFile(path), "first\r\n");
    ::chmod(path.c_str(), 0640);

    // A reader that has the old file open keeps the old contents.
    std::ifstream open(path, std::ios::binary);
    // Nine bytes: six letters, 0x1A, CR and LF. The file functions pass 0x1A through; it ends the
    // text only for ScriptLineReader.
    writeScriptFile(path, std::string("second\x1A\r\n", 9));
    EXPECT_EQ(readScriptFile(path), std::string("second\x1A\r\n", 9));
    std::string old;
    // The first read from this stream comes after the replacement, yet it gives the old text,
    // because the open descriptor still refers to the old file. getline removes the LF and leaves
    // the CR.
    std::getline(open, old);
    EXPECT_EQ(old, "first\r");

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the permission bits are compared; st_mode also holds the file type.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
    // The folder must hold one entry, the script itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST_F(ScriptFileTest, FailureLeavesTheTargetUntouchedAndNoTemporaryFile) {
    // A folder in the way makes the final rename fail, whoever runs the test.
    const fs::path blocked = m_dir / "blocked.tns";
    // A folder that is not empty cannot be replaced by renaming a file over it, whatever the
    // user's rights are.
    fs::create_directories(blocked / "inside");
    EXPECT_THROW(writeScriptFile(blocked.string(), "lost\r\n"), ScriptFileError);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    // The one entry is the blocking folder, so the temporary file made next to it is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
        << "the temporary file is removed";
}

TEST_F(ScriptFileTest, ErrorsNameTheFile) {
    try {
        // The parent folder does not exist, so the write must fail when the file is created.
        writeScriptFile((m_dir / "missing" / "b.tns").string(), "x");
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const ScriptFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create file"), std::string::npos);
    }
    try {
        readScriptFile((m_dir / "none.tns").string());
        ADD_FAILURE() << "no error for a missing file";
    } catch (const ScriptFileError& e) {
        // Looks for the file name alone, so the wording around it may change without breaking the
        // test.
        EXPECT_NE(std::string(e.what()).find("none.tns"), std::string::npos);
    }
    // Opens, but every read fails.
    try {
        readScriptFile("/proc/self/mem");
        ADD_FAILURE() << "no error for an unreadable file";
    } catch (const ScriptFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot read file \"/proc/self/mem\""), std::string::npos)
            << e.what();
    }
}

TEST_F(ScriptFileTest, WritingThroughALinkReplacesItsTarget) {
    const fs::path target = m_dir / "real.tns";
    writeScriptFile(target.string(), "old");
    fs::create_symlink(target, m_dir / "link.tns");
    // Writes through the link's path; the checks below need the link to survive and the new bytes
    // to be in the file it points to.
    writeScriptFile((m_dir / "link.tns").string(), "new");
    // Renaming a file straight onto the link's path would put a regular file in its place and fail
    // here.
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.tns"));
    EXPECT_EQ(readScriptFile(target.string()), "new");
}

} // namespace
} // namespace tovin
