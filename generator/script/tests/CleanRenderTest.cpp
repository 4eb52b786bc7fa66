// The clean-signal options of --render: their command line and exact lengths in rendered files.
#include "HeadlessFixture.h"
#include "RenderInProcess.h"
#include "RenderOptions.h"
#include "Renderer.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace tovin {
namespace {

using test::readWav;
using test::TempFolder;
using test::WavFile;

using test::RenderResult;

RenderResult render(const TempFolder& folder, const std::vector<std::string>& options,
                    const std::vector<std::string>& lines) {
    return test::renderScript(folder, "out.wav", options, lines);
}

TEST(CleanRender, BadRampValuesExitWithTheAllowedRangeAndWriteNothing) {
    for (const std::string value : {"0", "51", "abc", "5x", "-5", " 5", "", "99999999999"}) {
        SCOPED_TRACE("--ramp '" + value + "'");
        TempFolder folder;
        const RenderResult r = render(folder, {"--ramp", value}, {"tone 440 1 0 0 100", "end"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.errors.find("von 1 bis 50"), std::string::npos) << r.errors;
        EXPECT_FALSE(std::filesystem::exists(folder.file("out.wav")));
    }
    std::string error;
    const auto options =
        parseRenderOptions({"--ramp=50", "--exact-length", "--band-limited", "a.wav", "b.tns"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->settings.signal, (SignalOptions{50, true, true}));
    EXPECT_EQ(parseRenderOptions({"a.wav", "b.tns"}, error)->settings.signal, SignalOptions{});
    for (const char* name : {"--ramp MS", "--exact-length", "--band-limited"})
        EXPECT_NE(renderUsage().find(name), std::string::npos) << name;
}

TEST(CleanRender, ExactLengthsOfTonesSweepsAndDelays) {
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> lines;
        std::size_t samples;
    } cases[] = {
        // Today's rule would give whole buffers: 32768 and 5 x 8192 samples.
        {{}, {"tone 440 1 0 0 100", "end"}, 22050},
        {{"--buffers", "2", "--buffer-size", "4096"}, {"tone 440 3 0 0 100", "end"}, 3 * 22050},
        {{"--resolution", "8", "--buffer-size", "32768"}, {"tone 440 1 0 0 100", "end"}, 22050},
        {{"--bandwidth", "48000", "--buffer-size", "64536"},
         {"sweep 100 1000 2 0 0 100 1", "end"},
         2 * 96000},
        {{"--bandwidth", "5512.5", "--ramp", "5"}, {"sweep 100 1000 1 7 50 100 0", "end"}, 11025},
        {{"--band-limited", "--wave", "square"},
         {"tone 440 1 0 0 100", "delay 1", "tone 1000 2 3 30 80", "end"},
         22050 + 22050 + 2 * 22050},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& o : c.options)
            name += o + " ";
        SCOPED_TRACE(name + c.lines.front());
        TempFolder folder;
        std::vector<std::string> options = c.options;
        options.push_back("--exact-length");
        const RenderResult r = render(folder, options, c.lines);
        ASSERT_EQ(r.status, 0) << r.errors;
        const WavFile wav = readWav(folder.file("out.wav"));
        ASSERT_TRUE(wav.valid);
        EXPECT_EQ(wav.samples(), c.samples);
    }
}

TEST(CleanRender, TheEndRampEndsOnTheLastHeardSampleOfEitherLengthRule) {
    // Fs 22050, 4 buffers of 8192 samples, ramps of 5 ms (110 samples). Without exact lengths a 1 s
    // tone ends in the first round and plays to its period's end (22050), then holds its last value;
    // a 3 s tone is heard for 8 whole buffers. With exact lengths the file ends with the period.
    const struct {
        std::string seconds;
        bool exact;
        std::size_t samples;
        std::size_t lastHeard;
    } cases[] = {{"1", false, 32768, 22049}, {"3", false, 65536, 65535}, {"2", true, 44100, 44099}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds + (c.exact ? " s, exact" : " s"));
        TempFolder folder;
        std::vector<std::string> options{"--ramp", "5"};
        if (c.exact)
            options.push_back("--exact-length");
        const RenderResult r = render(folder, options, {"tone 1000 " + c.seconds + " 0 0 100", "end"});
        ASSERT_EQ(r.status, 0) << r.errors;
        const WavFile wav = readWav(folder.file("out.wav"));
        ASSERT_EQ(wav.samples(), c.samples);
        // The envelope falls to nothing at the last heard sample and is whole 110 samples before.
        EXPECT_LE(std::abs(wav.sample(c.lastHeard)), 8);
        int before = 0;
        for (std::size_t i = c.lastHeard - 140; i < c.lastHeard - 110; ++i)
            before = std::max(before, std::abs(wav.sample(i)));
        EXPECT_GT(before, 32000);
        for (std::size_t i = c.lastHeard; i < c.samples; ++i)
            ASSERT_EQ(wav.sample(i), wav.sample(c.lastHeard)) << "sample " << i;
        // The start rises from nothing too.
        EXPECT_LE(std::abs(wav.sample(0)), 8);
    }
}

} // namespace
} // namespace tovin
