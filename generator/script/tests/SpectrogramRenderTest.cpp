// tovinator --render OUT.wav --spectrogram OUT.png: the program itself, as a process without a
// display, draws the render; the sound stays exactly what it is without the picture.
#include "ChildProcess.h"
#include "HeadlessFixture.h"
#include "Spectrogram.h"
#include "WavFile.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tovin {
namespace {

using test::ChildRun;
using test::runChild;
using test::TempFolder;

ChildRun render(const std::vector<std::string>& args, const test::ChildOptions& options = {}) {
    std::vector<std::string> all{"--render"};
    all.insert(all.end(), args.begin(), args.end());
    return runChild(TOVINATOR_PROGRAM, all, options);
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int brightness(QRgb c) {
    return qRed(c) + qGreen(c) + qBlue(c);
}

// The row (from the bottom of the plot) of the brightest pixel in column x, and its brightness.
std::pair<int, int> brightestRow(const QImage& image, const QRect& plot, int x) {
    int best = -1, row = -1;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        const int b = brightness(image.pixel(x, y));
        if (b > best) {
            best = b;
            row = plot.bottom() - y;
        }
    }
    return {row, best};
}

TEST(SpectrogramRender, ASweepRisesAcrossThePictureAndTheDelayIsDark) {
    TempFolder folder;
    // Four seconds of a logarithmic sweep from 100 Hz to 8 kHz, then two seconds of delay.
    const std::string script =
        folder.script({"sweep 100 8000 4 0 0 100 1 ", "delay 2", "end"}, "steigend.tns");
    const ChildRun plain = render({folder.file("plain.wav"), script});
    ASSERT_EQ(plain.status, 0) << plain.errors;
    const ChildRun drawn = render(
        {folder.file("out.wav"), "--spectrogram", folder.file("out.png"), "--bandwidth", "11025", script});
    ASSERT_EQ(drawn.status, 0) << drawn.errors;
    EXPECT_EQ(contents(folder.file("out.wav")), contents(folder.file("plain.wav")))
        << "the picture leaves the sound alone";

    const QImage image(QString::fromStdString(folder.file("out.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 320);
    const QRect plot = Spectrogram::plotArea(image.size());
    const test::WavFile wav = test::readWav(folder.file("out.wav"));
    const double seconds = static_cast<double>(wav.samples()) / wav.rate;
    // The sweep ends with the buffer in which its period ends: where the last sound is.
    std::size_t lastSound = 0;
    for (std::size_t i = 0; i < wav.samples(); ++i)
        if (wav.data[2 * i] != 0 || wav.data[2 * i + 1] != 0)
            lastSound = i;
    const double soundSeconds = static_cast<double>(lastSound) / wav.rate;
    ASSERT_GT(soundSeconds, 3.5);
    const int soundEnd = plot.left() + static_cast<int>(plot.width() * soundSeconds / seconds);

    // While the sweep plays the brightest row climbs, from 100 Hz to 8 kHz.
    std::vector<int> rows;
    for (int x = plot.left() + 3; x < soundEnd - 4; ++x)
        rows.push_back(brightestRow(image, plot, x).first);
    ASSERT_GT(rows.size(), 200u);
    for (std::size_t i = 10; i < rows.size(); i += 10)
        EXPECT_GE(rows[i], rows[i - 10]) << "column " << i;
    const LogFrequencyAxis axis(wav.rate);
    EXPECT_NEAR(rows.front(), axis.position(100) * plot.height(), 0.06 * plot.height());
    EXPECT_NEAR(rows.back(), axis.position(100 * std::pow(80.0, soundSeconds / 4)) * plot.height(),
                0.04 * plot.height());
    // The delay after it is silence: black.
    for (int x = soundEnd + 8; x < plot.right() - 1; x += 5)
        EXPECT_EQ(brightestRow(image, plot, x).second, 0) << "x " << x;
}

TEST(SpectrogramRender, APictureThatCannotBeWrittenOrWouldReplaceAFile) {
    TempFolder folder;
    const std::string script = folder.script({"tone 1000 1 0 0 100 ", "end"});
    // In a folder that does not exist: the sound is written, the render reports the picture.
    const ChildRun missing =
        render({folder.file("out.wav"), "--spectrogram", folder.file("nirgends/out.png"), script});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.errors.find("nirgends/out.png"), std::string::npos) << missing.errors;
    EXPECT_TRUE(test::readWav(folder.file("out.wav")).valid);

    // The picture on the sound's or the script's name: nothing is written at all.
    for (const std::string& target : {folder.file("same.wav"), script}) {
        const std::string before = contents(script);
        const ChildRun same = render({folder.file("same.wav"), "--spectrogram=" + target, script});
        EXPECT_EQ(same.status, 2) << target;
        EXPECT_FALSE(std::filesystem::exists(folder.file("same.wav"))) << target;
        EXPECT_EQ(contents(script), before);
    }
    const ChildRun empty = render({folder.file("x.wav"), "--spectrogram=", script});
    EXPECT_EQ(empty.status, 2);
}

// The picture may replace neither the script nor the sound, whatever names them: the script on
// standard input, a link to the WAV.
TEST(SpectrogramRender, APictureOnTheScriptOrTheSoundWhateverNamesIt) {
    TempFolder folder;
    const std::string script = folder.script({"tone 1000 1 0 0 100 ", "end"}, "s.tns");
    const std::string before = contents(script);
    std::ofstream(folder.file("old.wav"), std::ios::binary) << "the user's old file";
    std::filesystem::create_symlink(folder.file("old.wav"), folder.file("link.png"));
    const struct {
        const char* name;
        std::string picture;
        std::string scriptArgument;
        std::string standardInput;
    } cases[] = {
        {"the script on standard input", script, "-", script},
        {"a link to the WAV", folder.file("link.png"), script, ""},
    };
    for (const auto& c : cases) {
        test::ChildOptions options;
        options.standardInput = c.standardInput;
        const ChildRun r =
            render({folder.file("old.wav"), "--spectrogram", c.picture, c.scriptArgument}, options);
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.errors;
        EXPECT_NE(r.errors.find("würde das Skript oder die WAV-Datei ersetzen"), std::string::npos)
            << c.name << ": " << r.errors;
        EXPECT_TRUE(contents(script) == before) << c.name << ": the script was replaced";
        EXPECT_TRUE(contents(folder.file("old.wav")) == "the user's old file") << c.name;
    }
}

// "-" as the picture writes the PNG to standard output, as "-" does for the WAV, when the WAV goes
// elsewhere; never a file named "-", and never both on standard output.
TEST(SpectrogramRender, ThePictureOnStandardOutput) {
    TempFolder folder;
    const std::string script = folder.script({"tone 1000 1 0 0 100 ", "end"}, "s.tns");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.file(""));
    std::ofstream(folder.file("picture.png"), std::ios::binary) << "";
    test::ChildOptions toFile;
    toFile.standardOutput = folder.file("picture.png");
    const ChildRun drawn = render({folder.file("out.wav"), "--spectrogram", "-", script}, toFile);
    EXPECT_EQ(drawn.status, 0) << drawn.errors;
    EXPECT_FALSE(std::filesystem::exists(folder.file("-")));
    const QImage image(QString::fromStdString(folder.file("picture.png")), "PNG");
    EXPECT_FALSE(image.isNull()) << "no PNG on standard output";
    EXPECT_GE(image.width(), 640);
    EXPECT_TRUE(test::readWav(folder.file("out.wav")).valid);

    const ChildRun both = render({"-", "--spectrogram", "-", script});
    EXPECT_EQ(both.status, 2) << both.errors;
    std::filesystem::current_path(previous);
}

} // namespace
} // namespace tovin
