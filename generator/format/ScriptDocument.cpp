/*
 * Converts between the editor's lines and script text, in both directions. On the way out,
 * writeScript puts the header first, lets formatScriptLine build each line and closes the script
 * where the last command does not. On the way in, the streaming readEditorScript takes physical
 * lines from a ScriptLineReader, splits them at blanks and hands accepted lines, messages or a
 * conversion error to a sink; the other two overloads collect these into one result. Values stay
 * text throughout: the pulse rate alone is converted, because the pulse switch is derived from it.
 */
#include "ScriptDocument.h"

#include "NumberReaders.h"
#include "ScriptLines.h"

#include <sstream>

namespace tovin {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Works on A to Z alone and asks no locale, so bytes above 0x7F in a keyword stay as they are.
std::string lowerAsciiLetters(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Fields the line does not have are empty.
const std::string& fieldOrEmpty(const std::vector<std::string>& fields, std::size_t n) {
    static const std::string empty;
    // Fields count from 1. For 0 the subtraction wraps to the largest size_t, which also ends in
    // the empty text.
    return n - 1 < fields.size() ? fields[n - 1] : empty;
}

} // namespace

std::string formatScriptLine(const ScriptLineValues& line) {
    // Unpulsed lines carry "0 0" whatever the pulse texts hold.
    const std::string& pulses = line.pulsedOn ? line.pulses : "0";
    // The conditional mixes a string and a literal, so it yields a temporary string; the reference
    // keeps it alive until the function returns.
    const std::string& duty = line.pulsedOn ? line.dutyCycle : "0";
    switch (line.command) {
    case ScriptCommand::Tone:
        return "tone " + line.initFreq + " " + line.duration + " " + pulses + " " + duty + " " +
               line.amplitude + " ";
    case ScriptCommand::Sweep:
        // The final frequency takes field 3 and moves the later values one place up from a tone's,
        // which leaves field 8 for the logarithmic flag.
        return "sweep " + line.initFreq + " " + line.finalFreq + " " + line.duration + " " + pulses + " " +
               duty + " " + line.amplitude + " " + (line.logarithmic ? "1" : "0") + " ";
    case ScriptCommand::Delay:
        return "delay " + line.duration;
    case ScriptCommand::Pause:
        return "pause ";
    case ScriptCommand::Repeat:
        return "repeat ";
    case ScriptCommand::End:
        break;
    }
    return "end";
}

std::string writeScript(const std::vector<ScriptLineValues>& lines) {
    std::string out(kScriptHeader);
    out += kLineEnd;
    for (const ScriptLineValues& line : lines) {
        out += formatScriptLine(line);
        out += kLineEnd;
    }
    // Relies on Repeat and End being the highest enum values. Only the last line counts: a Repeat
    // followed by a Pause still gets the closing "end".
    if (lines.empty() || lines.back().command < ScriptCommand::Repeat) {
        out += "end";
        out += kLineEnd;
    }
    return out;
}

std::vector<std::string> splitEditorFields(std::string_view line) {
    // Starting with one field means fields[0] exists even for an empty line.
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == ' ') {
            // The blank that would open field 26 ends the split.
            if (fields.size() == kEditorFieldLimit)
                break;
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

void readEditorScript(std::istream& in, EditorScriptSink& sink) {
    ScriptLineReader reader(in);
    int lineNumber = 0;
    std::size_t linesRead = 0;
    for (;;) {
        std::string text = reader.readLine();
        // A line beyond the reader's bound is no command: it reads as an empty keyword and stops.
        if (reader.lineTooLong())
            text.clear();
        const std::vector<std::string> fields = splitEditorFields(text);
        ++lineNumber;
        const std::string keyword = lowerAsciiLetters(fields[0]);
        // The lambda returns a copy, whose life is extended where it is bound to a reference
        // below.
        const auto field = [&fields](std::size_t n) { return fieldOrEmpty(fields, n); };

        ReadScriptLine line;
        line.lineNumber = lineNumber;
        int pulseRate = 0;
        if (keyword == "tone" || keyword == "sweep") {
            const bool sweep = keyword == "sweep";
            const std::size_t offset = sweep ? 1 : 0; // a sweep has its final frequency in field 3
            const std::string& pulses = field(4 + offset);
            // Converted before the line is delivered, so a bad rate leaves the sink without any
            // part of this line. A missing field reads as "" and fails as well.
            try {
                pulseRate = StrToIntStrict(pulses);
            } catch (const ConversionError& e) {
                sink.conversionError(e.what());
                return;
            }
            line.command = sweep ? ScriptCommand::Sweep : ScriptCommand::Tone;
            line.initFreq = field(2);
            if (sweep)
                line.finalFreq = field(3);
            line.duration = field(3 + offset);
            // A rate of "-2" gives a switch that is off, while the text "-2" is kept.
            line.pulsedOn = pulseRate > 0;
            line.pulses = pulses;
            line.dutyCycle = field(5 + offset);
            line.amplitude = field(6 + offset);
            if (sweep)
                line.logarithmic = field(8) == "1";
        } else if (keyword == "pause") {
            line.command = ScriptCommand::Pause;
        } else if (keyword == "delay") {
            line.command = ScriptCommand::Delay;
            line.duration = field(2);
        } else if (keyword == "repeat") {
            line.command = ScriptCommand::Repeat;
        } else if (keyword == "end") {
            line.command = ScriptCommand::End;
        } else if (keyword == "rem") {
            continue;
        } else {
            if (!sink.message(
                    {lineNumber, linesRead, "Invalid command in line " + std::to_string(lineNumber)}))
                return;
            // Past the end the reader keeps returning empty lines, so going on here would never
            // finish.
            if (keyword.empty())
                return;
            continue;
        }
        ++linesRead;
        if (!sink.line(line))
            return;
        if (line.command == ScriptCommand::End || line.command == ScriptCommand::Repeat)
            return;
    }
}

EditorReadResult readEditorScript(std::istream& in) {
    struct Collector : EditorScriptSink {
        EditorReadResult result;
        bool line(const ReadScriptLine& line) override {
            result.lines.push_back(line);
            return true;
        }
        bool message(const ScriptReadMessage& message) override {
            result.messages.push_back(message);
            return true;
        }
        void conversionError(const std::string& text) override { result.conversionError = text; }
    } collector;
    readEditorScript(in, collector);
    // A member of a local object is not moved implicitly on return; without std::move the vectors
    // would be copied.
    return std::move(collector.result);
}

EditorReadResult readEditorScript(std::string_view bytes) {
    std::istringstream in{std::string(bytes)};
    return readEditorScript(in);
}

} // namespace tovin
