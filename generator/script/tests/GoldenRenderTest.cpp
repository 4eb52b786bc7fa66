// The golden renders: a table of short scripts over every wave form, sweep, pulse, resolution,
// bandwidth, buffer setting, script command and option, each rendered and held to the SHA-256 of
// the WAV recorded from the program before its sample path was reworked. A change of any byte of
// what the generator plays shows here.
#include "HeadlessFixture.h"
#include "RenderInProcess.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tovin {
namespace {

// Holds the generator to a text table in which a row gives a name, options, script lines, exit
// status and digest. readTable() cuts the rows up with split() and trimmed(), the test renders
// each script into a folder of its own, and sha256Of() digests the WAV for the comparison. With
// TOVIN_GOLDEN_RECORD set, the results replace the row's values in memory instead, and the table
// is written anew, the lines kept in the header first and the rows after them.
struct GoldenCase {
    std::string name;
    std::vector<std::string> options;
    std::vector<std::string> lines;
    int status = 0;
    std::string sha256;
};

// Strips spaces only, so tabs stay. A blank text returns early because substr() would throw on
// npos.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Gives one part more than there are separators, empty parts included. `by` must not be empty, or
// the search would never move on.
std::vector<std::string> split(const std::string& text, const std::string& by) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const auto at = text.find(by, from);
        parts.push_back(trimmed(text.substr(from, at == std::string::npos ? std::string::npos : at - from)));
        if (at == std::string::npos)
            return parts;
        from = at + by.size();
    }
}

std::vector<GoldenCase> readTable(const std::string& path, std::vector<std::string>& header) {
    std::ifstream in(path);
    std::vector<GoldenCase> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            header.push_back(line);
            continue;
        }
        const std::vector<std::string> f = split(line, "|");
        EXPECT_EQ(f.size(), 5u) << line;
        // The check above doesn't end the function, so a malformed row has to be skipped before
        // f[1] to f[4] are read.
        if (f.size() != 5)
            continue;
        GoldenCase c;
        c.name = f[0];
        // Options are parted at white space, so no single option can contain a blank.
        std::istringstream options(f[1]);
        for (std::string o; options >> o;)
            c.options.push_back(o);
        c.lines = split(f[2], ";");
        c.status = std::stoi(f[3]);
        c.sha256 = f[4];
        cases.push_back(c);
    }
    return cases;
}

std::string join(const std::vector<std::string>& parts, const std::string& by) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : by) + p;
    return out;
}

std::string sha256Of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string b = bytes.str();
    return QCryptographicHash::hash(QByteArray(b.data(), static_cast<qsizetype>(b.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

TEST(GoldenRenders, EveryRenderIsByteIdenticalToItsRecording) {
    std::vector<std::string> header;
    std::vector<GoldenCase> cases = readTable(TOVIN_GOLDEN_TABLE, header);
    // An unreadable table gives no cases, and the loop would then pass without a single render;
    // when recording, this also stops a short table from being written back.
    ASSERT_GE(cases.size(), 40u) << "the table " << TOVIN_GOLDEN_TABLE << " could not be read whole";
    const bool record = std::getenv("TOVIN_GOLDEN_RECORD") != nullptr;
    for (GoldenCase& c : cases) {
        SCOPED_TRACE(c.name + ": " + join(c.options, " ") + " | " + join(c.lines, " ; "));
        test::TempFolder folder;
        const test::RenderResult r = test::renderScript(folder, "golden.wav", c.options, c.lines);
        const std::string digest = sha256Of(folder.file("golden.wav"));
        if (record) {
            c.status = r.status;
            c.sha256 = digest;
            continue;
        }
        EXPECT_EQ(r.status, c.status) << r.errors;
        EXPECT_EQ(digest, c.sha256);
    }
    if (record) {
        std::ofstream out(TOVIN_GOLDEN_TABLE, std::ios::trunc);
        for (const std::string& line : header)
            out << line << '\n';
        // With no options the shorter separator gives "name | | lines", which readTable() still
        // splits into five fields.
        for (const GoldenCase& c : cases)
            out << c.name << " | " << join(c.options, " ") << (c.options.empty() ? "| " : " | ")
                << join(c.lines, " ; ") << " | " << c.status << " | " << c.sha256 << '\n';
        // Reported as skipped, since a recording run has compared nothing.
        GTEST_SKIP() << "recorded " << cases.size() << " renders into " << TOVIN_GOLDEN_TABLE;
    }
}

} // namespace
} // namespace tovin
