// The example scripts shipped with the programs: each renders and plays with every set of options
// its "rem Optionen:" lines suggest, without a rejected line, for as long as its lines say; and the
// editor opens each without a word.
#include "ChildProcess.h"
#include "RenderInProcess.h"
#include "ScriptDocument.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace tovin::test {
namespace {

namespace fs = std::filesystem;

struct Example {
    std::string path;
    std::vector<std::string> lines;                // without line ends
    std::vector<std::vector<std::string>> options; // from its "rem Optionen:" lines
};

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

std::vector<Example> examples() {
    std::vector<Example> found;
    for (const auto& entry : fs::directory_iterator(TOVIN_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".tns")
            continue;
        Example e{entry.path().string(), {}, {}};
        std::ifstream in(e.path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::string prefix = "rem Optionen:";
            if (line.rfind(prefix, 0) == 0)
                e.options.push_back(words(line.substr(prefix.size())));
            e.lines.push_back(line);
        }
        found.push_back(std::move(e));
    }
    std::sort(found.begin(), found.end(), [](const Example& a, const Example& b) { return a.path < b.path; });
    return found;
}

// What a render or a play may say on stderr: the note of a "pause" line, which neither waits for.
// Anything else (an invalid command, a frequency the bandwidth does not allow, a bad delay) is a
// rejected line.
std::vector<std::string> rejections(const std::string& errors) {
    std::vector<std::string> out;
    std::istringstream in(errors);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line.find("pause: ohne Warten") == std::string::npos)
            out.push_back(line);
    return out;
}

bool has(const std::vector<std::string>& options, const char* option) {
    return std::find(options.begin(), options.end(), option) != options.end();
}

// The seconds the script's tone, sweep and delay lines last, by their fields.
long seconds(const Example& e) {
    long total = 0;
    for (const std::string& line : e.lines) {
        const std::vector<std::string> f = words(line);
        if (f.empty())
            continue;
        if (f[0] == "tone" && f.size() > 2)
            total += std::stol(f[2]);
        else if (f[0] == "sweep" && f.size() > 3)
            total += std::stol(f[3]);
        else if (f[0] == "delay" && f.size() > 1)
            total += std::stol(f[1]);
    }
    return total;
}

TEST(Examples, TheFourAreThere) {
    std::vector<std::string> names;
    for (const Example& e : examples())
        names.push_back(fs::path(e.path).filename().string());
    EXPECT_EQ(names,
              (std::vector<std::string>{"hoertest-pulse-rampen.tns", "lautsprecher-seiten-polaritaet.tns",
                                        "melodie-lueckenlos.tns", "sweep-logarithmisch-langsam.tns"}));
    for (const Example& e : examples()) {
        EXPECT_FALSE(e.options.empty()) << e.path << " says with which options to play it";
        EXPECT_EQ(e.lines.front(), "rem Tovin Generator Script for Version 1.42 and 2") << e.path;
        EXPECT_EQ(e.lines.back(), "end") << e.path;
    }
}

TEST(Examples, RenderWithTheirOptionsWithoutARejectedLine) {
    TempFolder folder;
    for (const Example& e : examples())
        for (const std::vector<std::string>& options : e.options) {
            std::string trace = e.path;
            for (const std::string& o : options)
                trace += " " + o;
            SCOPED_TRACE(trace);
            std::vector<std::string> args{folder.file("out.wav")};
            args.insert(args.end(), options.begin(), options.end());
            args.push_back(e.path);
            const RenderResult r = renderInProcess(args);
            EXPECT_EQ(r.status, 0) << r.errors;
            EXPECT_EQ(rejections(r.errors), std::vector<std::string>{});
            const WavFile wav = readWav(folder.file("out.wav"));
            ASSERT_TRUE(wav.valid);
            const bool stereo =
                has(options, "--stereo") || has(options, "--route") || has(options, "--invert-right");
            EXPECT_EQ(wav.channels, stereo ? 2 : 1);
            // With exact lengths every line lasts what it says: none was skipped.
            if (has(options, "--exact-length")) {
                EXPECT_EQ(wav.data.size(), static_cast<std::size_t>(seconds(e) * wav.rate * wav.blockAlign));
            }
        }
}

// Played by the program itself through ALSA (its null device plays as fast as it is fed; a delay
// line still takes its time), to the last line, with the first options each suggests (the renders
// above take them all: the player is the same).
TEST(Examples, PlayWithTheirOptionsToTheEnd) {
    for (const Example& e : examples()) {
        if (e.options.empty())
            continue;
        std::vector<std::string> args{"--play", e.path, "--device", "null"};
        args.insert(args.end(), e.options.front().begin(), e.options.front().end());
        std::string trace;
        for (const std::string& a : args)
            trace += a + " ";
        SCOPED_TRACE(trace);
        ChildOptions child;
        child.timeoutSeconds = 60;
        const ChildRun run = runChild(TOVINATOR_PROGRAM, args, child);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(rejections(run.errors), std::vector<std::string>{});
    }
}

// The README and the help page list every example, and the help page's table every keyword.
TEST(Examples, TheReadmeAndTheHelpPageListThem) {
    const auto text = [](const std::string& path) {
        std::ifstream in(std::string(TOVIN_SOURCE_DIR) + "/" + path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string readme = text("README.md");
    const std::string help = text("generator/shell/help/kontext-4.html");
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(help.empty());
    for (const Example& e : examples()) {
        const std::string name = fs::path(e.path).filename().string();
        EXPECT_NE(readme.find(name), std::string::npos) << name << " in the README";
        EXPECT_NE(help.find(name), std::string::npos) << name << " on the help page";
    }
    for (const char* keyword : {"tone", "sweep", "delay", "pause", "repeat", "end", "rem"}) {
        EXPECT_NE(help.find(std::string("<tr><td><code>") + keyword + "</code>"), std::string::npos)
            << keyword;
        EXPECT_NE(readme.find(std::string("| `") + keyword + "` |"), std::string::npos) << keyword;
    }
}

// The editor reads each without a message ("rem" lines it passes over, as it always does).
TEST(Examples, TheEditorOpensThemWithoutAWord) {
    for (const Example& e : examples()) {
        std::ifstream in(e.path, std::ios::binary);
        const EditorReadResult read = readEditorScript(in);
        EXPECT_TRUE(read.messages.empty()) << e.path << ": " << read.messages.front().text;
        EXPECT_FALSE(read.conversionError) << e.path;
        const auto commands = std::count_if(e.lines.begin(), e.lines.end(),
                                            [](const std::string& l) { return l.rfind("rem", 0) != 0; });
        EXPECT_EQ(static_cast<long>(read.lines.size()), commands) << e.path;
    }
}

} // namespace
} // namespace tovin::test
