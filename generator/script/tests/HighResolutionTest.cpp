// The wider resolutions, the high rates and dither, measured on renders: THD+N of a 997 Hz sine at
// level 99 (a four-parameter sine fit: everything that is not the tone is distortion plus noise),
// the spurs beside a quiet sine with and without dither, the WAV headers as two readers that are not
// ours see them (sox and Python's soundfile), a stream through a pipe, the frequency rule and the
// buffer size at the new choices. The figures are printed.
#include "HeadlessFixture.h"
#include "PcmFormat.h"
#include "RenderInProcess.h"
#include "SineFit.h"

#include <QProcess>

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace tovin::test {
namespace {

// A WAV file of any of the program's formats, its chunks walked as a reader does.
struct Wav {
    // Set only once a data chunk lying wholly inside the file has been copied; the other fields
    // may be filled while this is still false.
    bool ok = false;
    std::uint32_t fmtBytes = 0;
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bits = 0;
    // This and the next two fields stay 0 unless the fmt chunk has the 40 bytes of the extensible
    // form.
    std::uint16_t validBits = 0;
    std::uint32_t channelMask = 0;
    std::uint16_t subFormat = 0; // the GUID's first two bytes
    bool hasFact = false;
    std::uint32_t factFrames = 0;
    std::uint32_t riffBytes = 0;
    std::size_t fileBytes = 0;
    std::vector<std::uint8_t> data;
};

// Walks the chunks from byte 12 and stops at the data chunk, so a fmt or fact chunk counts only if
// it comes before the data. The result owns a copy of the samples and stays valid when the file is
// overwritten by a later render.
Wav readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Wav w;
    w.fileBytes = b.size();
    // WAV numbers are little-endian; putting them together byte by byte works at odd offsets and
    // on a host of either byte order.
    const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); };
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(u16(at)) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return w;
    w.riffBytes = u32(4);
    // The condition leaves room for a chunk's id and size, eight bytes, so a few stray bytes at
    // the end finish the walk.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<std::ptrdiff_t>(at),
                             b.begin() + static_cast<std::ptrdiff_t>(at) + 4);
        const std::uint32_t size = u32(at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            w.fmtBytes = size;
            w.tag = u16(body);
            w.channels = u16(body + 2);
            w.rate = u32(body + 4);
            w.byteRate = u32(body + 8);
            w.blockAlign = u16(body + 12);
            w.bits = u16(body + 14);
            // The extension follows the 16 basic bytes and its own 2-byte length, which puts the
            // valid bits at 18, the channel mask at 20 and the GUID at 24.
            if (size >= 40) {
                w.validBits = u16(body + 18);
                w.channelMask = u32(body + 20);
                w.subFormat = u16(body + 24);
            }
        } else if (id == "fact") {
            w.hasFact = true;
            w.factFrames = u32(body);
        } else if (id == "data") {
            // A size that reaches past the end of the file leaves ok false, so a truncated render
            // fails the caller's check.
            if (body + size > b.size())
                return w;
            w.data.assign(b.begin() + static_cast<std::ptrdiff_t>(body),
                          b.begin() + static_cast<std::ptrdiff_t>(body + size));
            w.ok = true;
            return w;
        }
        // Chunks start at even offsets and the pad byte isn't counted in the size: a chunk of 5
        // bytes moves the walk on by 8 + 5 + 1 = 14.
        at = body + size + size % 2;
    }
    return w;
}

// One channel of the data as shares of full scale.
std::vector<double> channel(const Wav& w, const PcmFormat& pcm, int index = 0) {
    std::vector<double> out;
    // Steps by whole frames and picks one sample from each: in 24-bit stereo a frame has 6 bytes
    // and channel 1 starts at byte 3. An incomplete last frame is left out.
    const std::size_t frame = static_cast<std::size_t>(pcm.frameBytes());
    for (std::size_t at = 0; at + frame <= w.data.size(); at += frame)
        out.push_back(pcm.unit(w.data.data() + at + static_cast<std::size_t>(index * pcm.sampleBytes())));
    return out;
}

// Renders `lines` with `options` and reads the WAV back.
Wav render(const TempFolder& folder, const std::vector<std::string>& options,
           const std::vector<std::string>& lines, const std::string& name = "out.wav") {
    // EXPECT rather than ASSERT, because a fatal check can't be used in a function that returns a
    // value; the callers test Wav::ok themselves.
    const RenderResult r = renderScript(folder, name, options, lines);
    EXPECT_EQ(r.status, 0) << r.errors;
    return readWav(folder.file(name));
}

// Takes the format from the option's text and not from the WAV header, so a wrong header can't
// make its own data look right.
PcmFormat formatOf(const std::string& resolution, int channels = 1) {
    const int index = resolutionList().indexOfValue(resolution);
    EXPECT_GE(index, 0) << resolution;
    return {resolutionEncoding(index), channels};
}

struct ThdCase {
    const char* bandwidth;
    const char* resolution;
    bool dither;
    double expected; // within `tolerance` dB of this, or (tolerance 0) at most this
    double tolerance;
};

// Each case renders four seconds, cuts 2^17 samples out of them and has thdPlusN() fit and remove
// the sine.
TEST(HighResolution, ThdPlusNOfA997HzSineAtLevel99) {
    // Ideal quantisers at level 99: 16 bits -97.1 dB, 24 bits -145.2 dB, a float's 24-bit
    // significand -153 dB; TPDF dither of one step at 16 bits -92.3 dB, at 8 bits -44.2 dB.
    const ThdCase cases[] = {
        {"24000", "16", false, -97.1, 0.5},   {"24000", "16", true, -92.3, 1.0},
        {"48000", "16", true, -92.3, 1.0},    {"24000", "8", true, -44.2, 1.0},
        {"24000", "24", false, -140.0, 0},    {"96000", "24", false, -140.0, 0},
        {"88200", "24", false, -140.0, 0},    {"24000", "float", false, -148.0, 0},
        {"96000", "float", false, -148.0, 0}, {"96000", "32", false, -148.0, 0},
        {"96000", "24", true, -140.0, 0}, // dither does nothing at 24 bits
    };
    TempFolder folder;
    for (const ThdCase& c : cases) {
        std::vector<std::string> options{"--bandwidth", c.bandwidth, "--resolution", c.resolution};
        if (c.dither)
            options.push_back("--dither");
        const Wav wav = render(folder, options, {"tone 997 4 0 0 99", "end"});
        ASSERT_TRUE(wav.ok);
        std::vector<double> x = channel(wav, formatOf(c.resolution));
        // The option names the bandwidth, half the sample rate: "24000" means 48000 samples/s.
        const double fs = 2.0 * std::stod(c.bandwidth);
        // Asks for more than the cut below needs. At 48000 samples/s that is over 179072 samples,
        // while the cut ends at 24000 + 131072 = 155072.
        ASSERT_GT(x.size(), static_cast<std::size_t>(fs + (1 << 17)));
        // 2^17 samples from half a second on.
        x = std::vector<double>(x.begin() + static_cast<std::ptrdiff_t>(fs / 2),
                                x.begin() + static_cast<std::ptrdiff_t>(fs / 2) + (1 << 17));
        // The frequency goes in as cycles per sample, 997 / 48000 = 0.02077 at the lowest rate
        // here.
        const double thd = thdPlusN(x, 997.0 / fs);
        std::printf("THD+N, 997 Hz at level 99, %6.0f samples/s, %-5s bit%s: %7.1f dB\n", fs, c.resolution,
                    c.dither ? ", dither" : "", thd);
        // The two-sided check matters for dither: at 16 bits a dithered render that came out at
        // -97.1 dB would be as good as an undithered one, and has to fail against -92.3 dB.
        if (c.tolerance > 0)
            EXPECT_NEAR(thd, c.expected, c.tolerance) << c.bandwidth << " " << c.resolution;
        else
            EXPECT_LE(thd, c.expected) << c.bandwidth << " " << c.resolution;
    }
}

// Amplitude spectrum under a Kaiser window (beta 20, side lobes far below -150 dB), 1.0 for a
// full-scale sine.
std::vector<double> kaiserSpectrum(const std::vector<double>& x) {
    const std::size_t n = x.size();
    std::vector<double> in(n);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Maps the index to -1 at the first sample and 1 at the last, so at least two samples are
        // needed. The max() in the next step keeps rounding at the ends from handing sqrt() a
        // negative number.
        const double r = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
        const double w = std::cyl_bessel_i(0.0, 20.0 * std::sqrt(std::max(0.0, 1.0 - r * r))) /
                         std::cyl_bessel_i(0.0, 20.0);
        in[i] = x[i] * w;
        // The sum of the weights is what the window passes of a constant; dividing by it later
        // makes amplitudes independent of length and window.
        sum += w;
    }
    // A real input of n samples has n / 2 + 1 distinct bins, the rest being mirror images: 262145
    // for 2^19 samples.
    std::vector<fftw_complex> out(n / 2 + 1);
    // FFTW_ESTIMATE plans without touching the arrays. A measuring plan would overwrite the input,
    // which is already filled here.
    fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    std::vector<double> amplitude(n / 2 + 1);
    // The factor 2 brings back the half of a real sine's amplitude that lies at the negative
    // frequency.
    for (std::size_t k = 0; k < amplitude.size(); ++k)
        amplitude[k] = 2.0 * std::hypot(out[k][0], out[k][1]) / sum;
    return amplitude;
}

// A 997 Hz sine at -60 dBFS (level 40), 16 bits: without dither its rounding makes harmonic spurs;
// with dither none stand out of the noise.
TEST(HighResolution, DitherLeavesNoSpursBesideAQuietSine) {
    // Thirteen seconds give 573300 samples at 44100 samples/s, enough for the 2^19 = 524288
    // analysed after the first 1000 are dropped. So long a transform spreads the noise over many
    // bins, and a steady spur stands clear of it.
    TempFolder folder;
    for (const char* bandwidth : {"22050", "24000"}) {
        for (const bool dither : {false, true}) {
            std::vector<std::string> options{"--bandwidth", bandwidth};
            if (dither)
                options.push_back("--dither");
            const Wav wav = render(folder, options, {"tone 997 13 0 0 40", "end"});
            ASSERT_TRUE(wav.ok);
            const std::vector<double> all = channel(wav, formatOf("16"));
            constexpr std::size_t kPoints = 1 << 19;
            ASSERT_GT(all.size(), kPoints + 1000);
            const std::vector<double> x(all.begin() + 1000, all.begin() + 1000 + kPoints);
            const std::vector<double> a = kaiserSpectrum(x);
            const double fs = 2.0 * std::stod(bandwidth);
            // Rounds to the nearest bin: 997 Hz at 44100 samples/s is 11852.95 bins, so 11853.
            const auto bin = [&](double hz) { return static_cast<std::size_t>(hz / fs * kPoints + 0.5); };
            const std::size_t tone = bin(997.0);
            double spur = 0.0, at = 0.0;
            // Starting at 20 Hz keeps a constant offset, and the window's lobe around it, from
            // being taken for a spur.
            for (std::size_t k = bin(20.0); k < a.size(); ++k) {
                // Leaves out 39 bins on either side, about 3.3 Hz at 44100 samples/s, while the
                // nearest harmonic is 997 Hz away. The 40 is added to k because subtracting it
                // from an unsigned index could wrap.
                if (k + 40 > tone && k < tone + 40)
                    continue; // the tone's own lobe
                if (a[k] > spur) {
                    spur = a[k];
                    at = static_cast<double>(k) * fs / kPoints;
                }
            }
            const double sineDb = 20.0 * std::log10(a[tone]);
            const double spurDb = 20.0 * std::log10(spur);
            std::printf("997 Hz at level 40 (%.1f dBFS), %.0f samples/s, 16 bit%s: strongest spur "
                        "%.1f dBFS at %.0f Hz\n",
                        sineDb, fs, dither ? ", dither" : "", spurDb, at);
            // Also proves the scaling of the spectrum, on which both spur limits rest.
            EXPECT_NEAR(sineDb, -60.0, 0.1);
            // The undithered case is the control: it must show a spur above -120 dBFS, or the
            // dithered case's limit of -125 dBFS would say nothing about dither.
            if (dither)
                EXPECT_LE(spurDb, -125.0);
            else
                EXPECT_GT(spurDb, -120.0) << "the plain rounding's spurs, which dither removes";
        }
    }
}

// Runs a program to its end and returns its standard output followed by its error output, so a
// caller can parse the start and still print the reason for a failure. A status of -1 stands for a
// program that didn't start, crashed or took longer than a minute; otherwise it is the exit code.
std::string run(const QString& program, const QStringList& args, int& status) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        status = -1;
        return {};
    }
    status = p.exitCode();
    return p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
}

// Reads headerless doubles in the host's byte order, as sox writes them for f64. A missing file
// gives an empty vector, which the callers catch by comparing sizes, and memcpy() avoids reading
// doubles through a char buffer that may not be aligned for them.
std::vector<double> readDoubles(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<double> out(b.size() / sizeof(double));
    std::memcpy(out.data(), b.data(), out.size() * sizeof(double));
    return out;
}

// Python with soundfile: the system's own, where the package puts it.
QString pythonWithSoundfile() {
    // The import itself is the test: an interpreter that is absent gives -1 and one without the
    // module a nonzero exit code, and both lead on to the next candidate.
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        int status = -1;
        run(python, {QStringLiteral("-c"), QStringLiteral("import soundfile")}, status);
        if (status == 0)
            return python;
    }
    return {};
}

// What a header must say for one resolution and channel count. Tag 1 is plain PCM, 3 is IEEE
// float, and 0xFFFE is the extensible form, whose real format stands in the sub-format GUID.
struct FormatCase {
    const char* resolution;
    int channels;
    std::uint16_t tag;
    std::uint32_t fmtBytes;
    const char* soxEncoding;
    const char* soundfileSubtype;
};

// Checks each file three ways: its header fields through readWav(), then the description and
// samples from sox, then those from soundfile. A sweep is used so that the samples vary and a
// shift or a swap of channels shows in the comparison with sox.
TEST(HighResolution, WavHeadersAreReadAsTheyAreMeantBySoxAndSoundfile) {
    const FormatCase cases[] = {
        {"8", 1, 1, 16, "Unsigned Integer PCM", "PCM_U8"},
        {"16", 2, 1, 16, "Signed Integer PCM", "PCM_16"},
        {"24", 1, 0xFFFE, 40, "Signed Integer PCM", "PCM_24"},
        {"24", 2, 0xFFFE, 40, "Signed Integer PCM", "PCM_24"},
        {"32", 1, 0xFFFE, 40, "Signed Integer PCM", "PCM_32"},
        {"32", 2, 0xFFFE, 40, "Signed Integer PCM", "PCM_32"},
        {"float", 1, 3, 18, "Floating Point PCM", "FLOAT"},
        {"float", 2, 3, 18, "Floating Point PCM", "FLOAT"},
    };
    const QString python = pythonWithSoundfile();
    ASSERT_FALSE(python.isEmpty()) << "python3-soundfile is missing (scripts/setup.sh installs it)";
    TempFolder folder;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.resolution) + " bit, " + std::to_string(c.channels) + " channels");
        std::vector<std::string> options{"--resolution", c.resolution, "--bandwidth", "96000"};
        // The beat is what makes the render two-channel; without it the file would have one.
        if (c.channels == 2)
            options.insert(options.end(), {"--beat", "5"});
        const Wav w = render(folder, options, {"sweep 100 20000 1 0 0 95 1", "end"});
        ASSERT_TRUE(w.ok);
        const PcmFormat pcm = formatOf(c.resolution, c.channels);
        const SampleEncodingInfo& e = pcm.info();
        EXPECT_EQ(w.tag, c.tag);
        EXPECT_EQ(w.fmtBytes, c.fmtBytes);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.rate, 192000u);
        EXPECT_EQ(w.blockAlign, pcm.frameBytes());
        EXPECT_EQ(w.byteRate, 192000u * static_cast<std::uint32_t>(pcm.frameBytes()));
        EXPECT_EQ(w.bits, e.bytes * 8);
        // The RIFF size doesn't count the id and the size field themselves, 8 bytes.
        EXPECT_EQ(w.riffBytes, w.fileBytes - 8);
        const std::uint32_t frames = static_cast<std::uint32_t>(w.data.size()) / pcm.frameBytes();
        if (c.tag == 0xFFFE) {
            // Valid bits are a separate field from the container size checked above, as a sample
            // may fill only part of its bytes.
            EXPECT_EQ(w.validBits, e.bits);
            EXPECT_EQ(w.subFormat, 1); // PCM
            // Mask 0x4 is the front centre speaker, 0x3 front left and front right together.
            EXPECT_EQ(w.channelMask, c.channels == 1 ? 0x4u : 0x3u);
        }
        // The fact chunk is expected for floats and must be absent from all the integer formats.
        EXPECT_EQ(w.hasFact, c.tag == 3);
        if (w.hasFact) {
            EXPECT_EQ(w.factFrames, frames);
        }

        const QString path = QString::fromStdString(folder.file("out.wav"));
        int status = -1;
        const std::string soxi = run(QStringLiteral("soxi"), {path}, status);
        ASSERT_EQ(status, 0) << soxi;
        // Cuts the line that begins with the given name out of soxi's report, or gives an empty
        // text if it isn't there.
        const auto line = [&](const char* name) {
            const std::size_t at = soxi.find(name);
            return at == std::string::npos ? std::string() : soxi.substr(at, soxi.find('\n', at) - at);
        };
        std::printf("%-5s bit, %d channel(s), soxi: %s; %s\n", c.resolution, c.channels,
                    line("Precision").c_str(), line("Sample Encoding").c_str());
        // The blanks before the colon are soxi's own column padding and must match exactly.
        EXPECT_NE(soxi.find("Sample Rate    : 192000"), std::string::npos) << soxi;
        EXPECT_NE(soxi.find("Channels       : " + std::to_string(c.channels)), std::string::npos) << soxi;
        EXPECT_NE(soxi.find(std::to_string(frames) + " samples"), std::string::npos) << soxi;
        EXPECT_NE(soxi.find(std::to_string(e.bits) + "-bit " + c.soxEncoding), std::string::npos) << soxi;
        // sox's samples as doubles, against ours.
        const std::string raw = folder.file("sox.f64");
        run(QStringLiteral("sox"),
            {path, QStringLiteral("-t"), QStringLiteral("f64"), QString::fromStdString(raw)}, status);
        ASSERT_EQ(status, 0);
        const std::vector<double> theirs = readDoubles(raw);
        // sox writes the channels interleaved, so the count is frames times channels. It has to be
        // right before the loop below indexes theirs: frame 10 of the second channel of two is 10
        // * 2 + 1 = 21.
        ASSERT_EQ(theirs.size(), static_cast<std::size_t>(frames) * c.channels);
        double worst = 0.0;
        for (int ch = 0; ch < c.channels; ++ch) {
            const std::vector<double> ours = channel(w, pcm, ch);
            for (std::size_t i = 0; i < ours.size(); ++i)
                worst = std::max(worst, std::fabs(ours[i] - theirs[i * c.channels + ch]));
        }
        // One step at 24 bits is 2^-23, about 1.2e-7, so a single sample off by one step at that
        // width fails.
        EXPECT_LT(worst, 1e-9);

        // The sum of absolute values stands in for a comparison sample by sample; repr() prints it
        // with enough digits to give back the same double.
        const std::string report =
            run(python,
                {QStringLiteral("-c"),
                 QStringLiteral("import soundfile, sys\n"
                                "i = soundfile.info(sys.argv[1])\n"
                                "d, fs = soundfile.read(sys.argv[1], dtype='float64', always_2d=True)\n"
                                "print(i.subtype, fs, i.channels, i.frames, repr(float(abs(d).sum())))"),
                 path},
                status);
        ASSERT_EQ(status, 0) << report;
        double ourSum = 0.0;
        for (int ch = 0; ch < c.channels; ++ch)
            for (const double v : channel(w, pcm, ch))
                ourSum += std::fabs(v);
        char expected[200];
        // The trailing blank ends the frame count, so that a longer number with the same first
        // digits isn't accepted.
        std::snprintf(expected, sizeof expected, "%s 192000 %d %u ", c.soundfileSubtype, c.channels, frames);
        EXPECT_EQ(report.rfind(expected, 0), 0u) << report;
        // The sum is the text after the last blank. Its tolerance is relative, because the two
        // programs may add in a different order and the rounding error grows with the total.
        EXPECT_NEAR(std::stod(report.substr(report.rfind(' ') + 1)), ourSum, 1e-9 * ourSum) << report;
    }
}

// Through a pipe the header carries unknown sizes; sox reads the stream to its end, the same
// samples as the file.
TEST(HighResolution, AStreamThroughAPipeIsReadToItsEnd) {
    TempFolder folder;
    // The same lines as the render below, written to a file for the separate process to read.
    const std::string script = folder.script({"tone 1000 1 0 0 90", "end"});
    for (const char* resolution : {"24", "32", "float"}) {
        SCOPED_TRACE(resolution);
        const Wav file = render(folder, {"--resolution", resolution}, {"tone 1000 1 0 0 90", "end"});
        const std::string raw = folder.file("pipe.f64");
        int status = -1;
        // With pipefail a failure of the generator gives a nonzero status even if sox ends well.
        // The texts are all filled in by one arg() call, so a percent sign in a path isn't taken
        // for a placeholder.
        const std::string out =
            run(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("set -o pipefail; '%1' --render - --resolution %2 '%3' | "
                                "sox -t wav - -t f64 '%4'")
                     .arg(QStringLiteral(TOVINATOR_PROGRAM), QString::fromLatin1(resolution),
                          QString::fromStdString(script), QString::fromStdString(raw))},
                status);
        ASSERT_EQ(status, 0) << out;
        const std::vector<double> piped = readDoubles(raw);
        const std::vector<double> ours = channel(file, formatOf(resolution));
        // Equal lengths show that sox neither stopped early nor read anything beyond the samples.
        ASSERT_EQ(piped.size(), ours.size());
        double worst = 0.0;
        for (std::size_t i = 0; i < ours.size(); ++i)
            worst = std::max(worst, std::fabs(ours[i] - piped[i]));
        EXPECT_LT(worst, 1e-9);
    }
}

// The frequency rule holds at the high rates: strictly below Fs / 2.
TEST(HighResolution, TheHighRatesKeepTheFrequencyRule) {
    TempFolder folder;
    for (const auto& [bandwidth, rate] : {std::pair{"88200", 176400u}, std::pair{"96000", 192000u}}) {
        const std::string edge = bandwidth;
        // One hertz below the limit, 88199 for 88200, must render without the range message and at
        // the full rate.
        const RenderResult below =
            renderScript(folder, "below.wav", {"--bandwidth", bandwidth},
                         {"tone " + std::to_string(std::stoi(edge) - 1) + " 1 0 0 90", "end"});
        EXPECT_EQ(below.status, 0);
        EXPECT_EQ(below.errors.find("außerhalb"), std::string::npos) << below.errors;
        EXPECT_EQ(readWav(folder.file("below.wav")).rate, rate);
        // The limit itself is refused, and the message has to name it; only the text is checked
        // here, not the status.
        const RenderResult at =
            renderScript(folder, "at.wav", {"--bandwidth", bandwidth}, {"tone " + edge + " 1 0 0 90", "end"});
        EXPECT_NE(at.errors.find("unter " + edge + " Hz"), std::string::npos) << at.errors;
    }
}

// A buffer lasts as long at every resolution above 8 bits: a tone that ends is heard in whole
// buffers, and so for the same number of samples at 16, 24, 32 bits and in floats.
TEST(HighResolution, ABufferLastsAsLongAtEveryResolutionAbove8Bits) {
    TempFolder folder;
    std::vector<std::size_t> frames;
    for (const char* resolution : {"8", "16", "24", "32", "float"}) {
        const Wav w = render(folder, {"--resolution", resolution, "--buffer-size", "4096", "--buffers", "2"},
                             {"tone 1000 2 0 0 100", "end"});
        // Divided by the frame size to compare samples and not bytes: 43008 samples take 86016
        // bytes at 16 bits but 129024 at 24.
        frames.push_back(w.data.size() / static_cast<std::size_t>(formatOf(resolution).frameBytes()));
    }
    // 44100 samples, heard in whole buffers up to the one that reaches the end: 21 of 2048 samples
    // (4096 bytes at 16 bits, 6144 at 24, 8192 at 32 and in floats), or at 8 bits 10 of 4096.
    EXPECT_EQ(frames[0], 40960u);
    EXPECT_EQ(frames[1], 43008u);
    // Compared with the 16-bit count at index 1; 8 bits, at index 0, has its own figure above
    // because its buffers hold twice as many samples.
    for (std::size_t i = 2; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], frames[1]) << i;
}

} // namespace
} // namespace tovin::test
