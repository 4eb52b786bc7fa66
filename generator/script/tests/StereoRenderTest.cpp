// The per-ear options of --render: their command line, and two-channel files whose left channel is
// the mono render sample for sample.
#include "HeadlessFixture.h"
#include "RenderInProcess.h"
#include "RenderOptions.h"
#include "Renderer.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace tovin {
namespace {

using test::readWav;
using test::TempFolder;
using test::WavFile;

using test::RenderResult;

RenderResult render(const TempFolder& folder, const std::string& name,
                    const std::vector<std::string>& options, const std::vector<std::string>& lines) {
    return test::renderScript(folder, name, options, lines);
}

// Channel `c` of a two-channel file.
std::vector<int> channel(const WavFile& wav, int c) {
    // samples() counts over both channels, so channel 1 takes the indexes 1, 3, 5 and so on. The
    // values stay as stored: 8-bit samples are 0 to 255 around 128, not signed.
    std::vector<int> out;
    for (std::size_t i = static_cast<std::size_t>(c); i < wav.samples(); i += 2)
        out.push_back(wav.sample(i));
    return out;
}

// Every sample in file order. For a mono file that is its one channel, so the result compares
// index by index with what channel() returns.
std::vector<int> all(const WavFile& wav) {
    std::vector<int> out;
    for (std::size_t i = 0; i < wav.samples(); ++i)
        out.push_back(wav.sample(i));
    return out;
}

// Amplitude (1.0: full scale) of the component at `hz` over the whole of `x`.
double amplitudeAt(const std::vector<int>& x, double hz, double rate) {
    // Correlates `x` with a cosine and a sine at `hz`. Taking the length of the pair makes the
    // result independent of the tone's phase.
    double re = 0, im = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double arg = 2 * M_PI * hz * static_cast<double>(i) / rate;
        re += x[i] * std::cos(arg);
        im += x[i] * std::sin(arg);
    }
    // Over whole cycles a tone of peak A sums to A * N / 2, hence the factor 2 / N. The 32767
    // makes this fit for 16-bit samples only, and `x` must not be empty, since its size is a
    // divisor.
    return 2 * std::hypot(re, im) / static_cast<double>(x.size()) / 32767;
}

} // namespace

TEST(StereoRender, TheOptionsAndTheirBadValues) {
    // Any one of the per-ear options switches stereo on. The beat is held in hundredths of a
    // hertz: "4" becomes 400, and "0,01", with a decimal comma, becomes 1, the smallest step.
    const struct {
        std::vector<std::string> args;
        StereoOptions want;
    } good[] = {
        {{}, {}},
        {{"--stereo"}, {true, StereoRoute::Both, false, 0}},
        {{"--route", "left"}, {true, StereoRoute::Left, false, 0}},
        {{"--route=right", "--invert-right"}, {true, StereoRoute::Right, true, 0}},
        {{"--invert-right"}, {true, StereoRoute::Both, true, 0}},
        {{"--beat", "4"}, {true, StereoRoute::Both, false, 400}},
        {{"--beat=-100"}, {true, StereoRoute::Both, false, -10000}},
        {{"--beat", "0,01", "--route", "both"}, {true, StereoRoute::Both, false, 1}},
        {{"--beat", "+12.5"}, {true, StereoRoute::Both, false, 1250}},
    };
    for (const auto& c : good) {
        std::vector<std::string> args = c.args;
        // The output and script names follow the options, so args.front() names the row's option
        // in a failure message; the row without options shows "a.wav".
        args.insert(args.end(), {"a.wav", "b.tns"});
        std::string error;
        const auto options = parseRenderOptions(args, error);
        // ASSERT, not EXPECT: the next line dereferences the result, which is empty when parsing
        // fails.
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->settings.stereo, c.want) << args.front();
    }
    for (const char* name : {"--stereo", "--route both|left|right", "--invert-right", "--beat HZ"}) {
        EXPECT_NE(renderUsage().find(name), std::string::npos) << name;
        EXPECT_NE(playUsage().find(name), std::string::npos) << name;
    }

    // The message is searched for as a part of the error output, so most rows give only the
    // option's name. "100.01" is 10001 hundredths, one step past the limit of 10000; "0.001" is
    // finer than a hundredth; "1e1" would be 10 and in range, but an exponent is not accepted.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"--route", "middle"}, "Ungültiger Wert 'middle' für --route: erlaubt sind both, left und right"},
        {{"--route", "Left"}, "für --route"},
        {{"--beat", "100.01"}, "Ungültiger Wert '100.01' für --beat: erlaubt sind -100 bis 100 Hz"},
        {{"--beat", "-101"}, "für --beat"},
        {{"--beat", "0.001"}, "für --beat"},
        {{"--beat", "4Hz"}, "für --beat"},
        {{"--beat", ""}, "für --beat"},
        {{"--beat", "1e1"}, "für --beat"},
        {{"--beat", "."}, "für --beat"},
        {{"--stereo=1"}, "Unbekannte Option --stereo"},
    };
    // Parsed directly with --beat as the last word, so that no word follows it that could be taken
    // as its value.
    std::string missing;
    EXPECT_FALSE(parseRenderOptions({"a.wav", "b.tns", "--beat"}, missing));
    EXPECT_EQ(missing, "Die Option --beat braucht einen Wert");
    for (const auto& c : bad) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : std::string()));
        // A new folder for each row, so an out.wav found below could only come from this row's
        // refused command.
        TempFolder folder;
        const RenderResult r = render(folder, "out.wav", c.args, {"tone 440 1 0 0 100", "end"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_FALSE(std::filesystem::exists(folder.file("out.wav")));
    }
}

// Route, polarity and beat on renders of tones, a delay and a sweep at 16 and 8 bits: a WAV with two
// channels, as many frames as the mono render has samples (the buffer size counts per channel), the
// left channel the mono render's samples exactly, the right its copy, negation or digital zero.
TEST(StereoRender, TwoChannelsBesideTheMonoRender) {
    const std::vector<std::string> lines{"tone 1000 1 0 0 80", "delay 1", "sweep 300 3000 1 5 50 60 1",
                                         "end"};
    // The base options go into both the mono render and each stereo render, so any difference
    // between the files comes from the per-ear options alone.
    for (const std::vector<std::string>& base :
         {std::vector<std::string>{}, std::vector<std::string>{"--resolution", "8", "--buffers", "2"},
          std::vector<std::string>{"--bandwidth", "5512.5", "--wave", "triangle", "--ramp", "5"}}) {
        std::string name;
        for (const std::string& o : base)
            name += o + " ";
        SCOPED_TRACE(name);
        TempFolder folder;
        ASSERT_EQ(render(folder, "mono.wav", base, lines).status, 0);
        const WavFile mono = readWav(folder.file("mono.wav"));
        ASSERT_TRUE(mono.valid);
        EXPECT_EQ(mono.channels, 1);
        // 8-bit WAV samples are unsigned with silence at 128, 16-bit ones are signed with silence
        // at 0.
        const int zero = mono.bits == 8 ? 128 : 0;
        // Mirrors a sample about its silence value. At 8 bits 178 lies 50 above 128 and becomes
        // 256 - 178 = 78, which is 50 below; at 16 bits 1200 becomes -1200.
        const auto negated = [&](int v) { return mono.bits == 8 ? 256 - v : -v; };

        const struct {
            std::vector<std::string> options;
            int route; // 0 both, 1 left, 2 right
            bool invert;
        } cases[] = {
            {{"--stereo"}, 0, false},
            {{"--route", "left"}, 1, false},
            {{"--route", "right", "--invert-right"}, 2, true},
            {{"--invert-right"}, 0, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.options.back());
            std::vector<std::string> options = base;
            options.insert(options.end(), c.options.begin(), c.options.end());
            ASSERT_EQ(render(folder, "stereo.wav", options, lines).status, 0);
            const WavFile wav = readWav(folder.file("stereo.wav"));
            ASSERT_TRUE(wav.valid);
            EXPECT_EQ(wav.channels, 2);
            EXPECT_EQ(wav.rate, mono.rate);
            EXPECT_EQ(wav.bits, mono.bits);
            // A frame now holds two samples: at 16 bits it grows from 2 to 4 bytes. The byte rate
            // doubles with it, while the sample rate counts frames and stays.
            EXPECT_EQ(wav.blockAlign, 2 * mono.blockAlign);
            EXPECT_EQ(wav.byteRate, 2 * mono.byteRate);
            const std::vector<int> left = channel(wav, 0), right = channel(wav, 1), m = all(mono);
            // Must hold before the loop, which indexes `left` by the mono length.
            ASSERT_EQ(left.size(), m.size());
            // Mismatches are counted, so a wrong channel gives one failure with a number instead
            // of one for each sample.
            int wrongLeft = 0, wrongRight = 0;
            for (std::size_t i = 0; i < m.size(); ++i) {
                // The channel that is routed away must be exactly the silence value, not merely
                // quiet. Inversion concerns the right channel only and has no effect on it when it
                // is silent.
                wrongLeft += left[i] != (c.route == 2 ? zero : m[i]);
                wrongRight += right[i] != (c.route == 1 ? zero : (c.invert ? negated(m[i]) : m[i]));
            }
            EXPECT_EQ(wrongLeft, 0);
            EXPECT_EQ(wrongRight, 0);
        }

        // A beat: the left is still the mono render, the right ear has moved by the beat.
        std::vector<std::string> options = base;
        options.insert(options.end(), {"--beat", "4"});
        ASSERT_EQ(render(folder, "beat.wav", options, lines).status, 0);
        const WavFile wav = readWav(folder.file("beat.wav"));
        ASSERT_TRUE(wav.valid);
        EXPECT_EQ(channel(wav, 0), all(mono));
        // Frequencies are measured for the default options only: amplitudeAt scales for 16 bits,
        // and the other bases change the resolution or the wave form.
        if (base.empty()) {
            // The first second is the 1000 Hz tone, 20 dB below full scale.
            std::vector<int> right = channel(wav, 1), left = channel(wav, 0);
            // Cut to `rate` frames, exactly one second. 1000 Hz and 1004 Hz both complete whole
            // cycles in it, so each cancels out when the other is measured; this is what lets the
            // limits below be as low as 0.001. 20 dB below full scale is 10^(-20/20) = 0.1.
            right.resize(wav.rate), left.resize(wav.rate);
            EXPECT_NEAR(amplitudeAt(right, 1004, wav.rate), 0.1, 0.001);
            EXPECT_LT(amplitudeAt(right, 1000, wav.rate), 0.001);
            EXPECT_NEAR(amplitudeAt(left, 1000, wav.rate), 0.1, 0.001);
            EXPECT_LT(amplitudeAt(left, 1004, wav.rate), 0.001);
        }
    }
}

// A right ear that the beat would take to half the sample rate or beyond is refused as a frequency
// field outside the range is: noted on standard error, and the values of the last tone accepted
// play (in both ears, the right with its beat); never a tone folded back below half the rate.
TEST(StereoRender, ARightEarAtHalfTheSampleRateIsRefusedNeverFolded) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string line; // the second line, after "tone 2000 1 0 0 80"
        bool refused;
        double left, right; // what the second second plays
        double mirror;      // where a folded right ear would sound
    } cases[] = {
        {"11000 + 50 at 11025",
         {"--bandwidth", "11025", "--beat", "50"},
         "tone 11000 1 0 0 80",
         true,
         2000,
         2050,
         11000},
        {"5512 + 100 at 5512.5",
         {"--bandwidth", "5512.5", "--beat", "100"},
         "tone 5512 1 0 0 80",
         true,
         2000,
         2100,
         5413},
        {"a sweep ending there",
         {"--bandwidth", "11025", "--beat", "50"},
         "sweep 10000 11000 1 0 0 80 0",
         true,
         2000,
         2050,
         11000},
        {"below it", {"--bandwidth", "11025", "--beat", "50"}, "tone 10000 1 0 0 80", false, 10000, 10050, 0},
        {"a beat down",
         {"--bandwidth", "11025", "--beat", "-50"},
         "tone 11000 1 0 0 80",
         false,
         11000,
         10950,
         0},
        {"only the left ear hears it",
         {"--bandwidth", "11025", "--beat", "50", "--route", "left"},
         "tone 11000 1 0 0 80",
         false,
         11000,
         0,
         11000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::vector<std::string> options = c.options;
        options.push_back("--exact-length"); // each line exactly its second
        const RenderResult r = render(folder, "beat.wav", options, {"tone 2000 1 0 0 80", c.line, "end"});
        EXPECT_EQ(r.status, 0) << r.errors;
        if (c.refused) {
            EXPECT_NE(r.errors.find("Zeile 2: rechtes Ohr"), std::string::npos) << r.errors;
            EXPECT_NE(r.errors.find("gespielt werden die Werte des letzten gültigen Tons"), std::string::npos)
                << r.errors;
        } else {
            EXPECT_EQ(r.errors, "");
        }
        const WavFile wav = readWav(folder.file("beat.wav"));
        ASSERT_TRUE(wav.valid);
        // The second second, away from the buffers around the line change.
        std::vector<int> left = channel(wav, 0), right = channel(wav, 1);
        ASSERT_GE(left.size(), 2u * static_cast<std::size_t>(wav.rate));
        const auto second = [&](const std::vector<int>& x) {
            return std::vector<int>(x.begin() + wav.rate + wav.rate / 4,
                                    x.begin() + 2 * wav.rate - wav.rate / 4);
        };
        left = second(left), right = second(right);
        EXPECT_NEAR(amplitudeAt(left, c.left, wav.rate), 0.1, 0.002);
        if (c.right > 0)
            EXPECT_NEAR(amplitudeAt(right, c.right, wav.rate), 0.1, 0.002);
        else
            EXPECT_EQ(*std::max_element(right.begin(), right.end()), 0);
        if (c.mirror > 0 && c.refused) {
            EXPECT_LT(amplitudeAt(right, c.mirror, wav.rate), 0.002) << "the right ear folded";
            EXPECT_LT(amplitudeAt(left, c.mirror, wav.rate), 0.002);
        }
    }
}

} // namespace tovin

namespace tovin {

// Noise in two channels: each ear its own noise, independent of the other's; --invert-right makes
// the right the negated left (a polarity check); the seed gives the same file again; a note counts
// the samples limited at full scale.
TEST(StereoRender, EachEarHasNoiseOfItsOwnUnlessTheRightIsInverted) {
    const TempFolder folder;
    const std::vector<std::string> line{"tone 1000 4 0 0 100", "end"};
    const RenderResult own = render(folder, "own.wav", {"--stereo", "--wave", "pink", "--seed", "11"}, line);
    ASSERT_EQ(own.status, 0) << own.errors;
    const WavFile wav = readWav(folder.file("own.wav"));
    const std::vector<int> left = channel(wav, 0), right = channel(wav, 1);
    double lr = 0, ll = 0, rr = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        lr += 1.0 * left[i] * right[i], ll += 1.0 * left[i] * left[i], rr += 1.0 * right[i] * right[i];
    EXPECT_LT(std::fabs(lr / std::sqrt(ll * rr)), 0.05);
    EXPECT_NEAR(10 * std::log10(rr / right.size() / (32768.0 * 32768.0)), -12.0, 0.3);

    // The same seed: the same bytes; the mono render is the left ear.
    ASSERT_EQ(render(folder, "again.wav", {"--stereo", "--wave", "pink", "--seed", "11"}, line).status, 0);
    EXPECT_EQ(readWav(folder.file("again.wav")).data, wav.data);
    ASSERT_EQ(render(folder, "mono.wav", {"--wave", "pink", "--seed", "11"}, line).status, 0);
    EXPECT_EQ(all(readWav(folder.file("mono.wav"))), left);

    const RenderResult inverted =
        render(folder, "inv.wav", {"--invert-right", "--wave", "white", "--seed", "11"}, line);
    ASSERT_EQ(inverted.status, 0) << inverted.errors;
    const WavFile inv = readWav(folder.file("inv.wav"));
    const std::vector<int> l = channel(inv, 0), r = channel(inv, 1);
    for (std::size_t i = 0; i < l.size(); ++i)
        ASSERT_EQ(r[i], l[i] == -32768 ? 32767 : -l[i]) << i;
    // White noise at full level: about one sample in 16000 is limited, and the render says how many.
    EXPECT_NE(inverted.errors.find("Abtastwerte des Rauschens lagen über der Vollaussteuerung"),
              std::string::npos)
        << inverted.errors;
}

} // namespace tovin
