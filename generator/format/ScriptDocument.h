#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovin {

// The editor's commands, numbered as its command list.
enum class ScriptCommand { Tone = 0, Sweep = 1, Delay = 2, Pause = 3, Repeat = 4, End = 5 };

// The first line of every script the editor writes.
inline constexpr std::string_view kScriptHeader = "rem Tovin Generator Script for Version 1.42 and 2";

// One editor line as it is written: the texts exactly as typed.
struct ScriptLineValues {
    ScriptCommand command = ScriptCommand::End;
    std::string initFreq;  // frequency of a tone, start frequency of a sweep
    std::string finalFreq; // final frequency of a sweep
    std::string duration;  // period of a tone or sweep, seconds of a delay
    std::string amplitude;
    std::string pulses;
    std::string dutyCycle;
    bool logarithmic = false;
    bool pulsedOn = false;
};

// The line for one editor line, without its line end.
std::string formatScriptLine(const ScriptLineValues& line);
// The whole file: header, one line per editor line, and a closing "end" unless the last line is
// a Repeat or an End line. A script without lines gets the closing "end" too, so that every
// written file ends in "end" or "repeat " and plays without an error. Lines end in CR LF.
std::string writeScript(const std::vector<ScriptLineValues>& lines);

// One line the editor's reader accepted. Only the values the line's command sets are present; the
// others keep whatever the editor's new line already showed.
struct ReadScriptLine {
    ScriptCommand command = ScriptCommand::End;
    int lineNumber = 0; // physical line in the file, from 1
    std::optional<std::string> initFreq;
    std::optional<std::string> finalFreq;
    std::optional<std::string> duration;
    std::optional<std::string> amplitude;
    std::optional<std::string> pulses;
    std::optional<std::string> dutyCycle;
    std::optional<bool> logarithmic;
    std::optional<bool> pulsedOn;
};

// "Invalid command in line N", reported while reading; `linesBefore` lines had been read by then.
struct ScriptReadMessage {
    int lineNumber = 0;
    std::size_t linesBefore = 0;
    std::string text;
};

struct EditorReadResult {
    std::vector<ReadScriptLine> lines;
    std::vector<ScriptReadMessage> messages;
    // A tone or sweep line whose pulse rate is not a whole number: the platform's conversion
    // error text. Reading stopped at that line; `lines` holds the lines read before it.
    std::optional<std::string> conversionError;
};

// Most fields the editor's reader splits a line into; blanks beyond them are ignored with the text
// after them, since no command reads past field 8.
inline constexpr int kEditorFieldLimit = 25;

// Splits an untrimmed line at every blank into at most kEditorFieldLimit fields.
std::vector<std::string> splitEditorFields(std::string_view line);

// Receives what the editor's reader finds, in file order, while it reads: the editor shows each
// message as it comes and may stop early, so a long file is never held in memory as a whole.
class EditorScriptSink {
public:
    virtual ~EditorScriptSink() = default;
    // Return false to stop reading.
    virtual bool line(const ReadScriptLine& line) = 0;
    virtual bool message(const ScriptReadMessage& message) = 0;
    // Reading stops at the line with the bad pulse rate.
    virtual void conversionError(const std::string& text) = 0;
};

// The editor's reader: keywords in any case, unknown keywords reported and skipped, reading stops
// after "end" or "repeat" and at an empty keyword (also the end of the file), which is reported.
void readEditorScript(std::istream& in, EditorScriptSink& sink);
EditorReadResult readEditorScript(std::istream& in);
EditorReadResult readEditorScript(std::string_view bytes);

} // namespace tovin
