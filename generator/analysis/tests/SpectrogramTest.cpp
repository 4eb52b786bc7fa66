// The spectrogram of known sounds, as columns and as a picture.
#include "Spectrogram.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tovin {
namespace {

QGuiApplication& guiApp() {
    static int argc = 1;
    static char name[] = "analysis_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

// A logarithmic sweep from `from` to `to` Hz over `seconds`, at half scale.
std::vector<float> sweep(double from, double to, double seconds, int rate) {
    const auto count = static_cast<std::size_t>(seconds * rate);
    std::vector<float> s(count);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double f = from * std::pow(to / from, static_cast<double>(i) / static_cast<double>(count));
        phase += 2 * std::numbers::pi * f / rate;
        s[i] = static_cast<float>(0.5 * std::sin(phase));
    }
    return s;
}

int brightness(QRgb c) {
    return qRed(c) + qGreen(c) + qBlue(c);
}

// The same sweep through every encoding of the table reads the same columns (within what 8 bits
// keep): the picture reads whatever the render writes.
TEST(Spectrogram, EveryEncodingReadsTheSameSound) {
    const std::vector<float> s = sweep(100, 10000, 1.0, 48000);
    std::vector<std::vector<float>> first;
    for (const SampleEncodingInfo& e : sampleEncodings()) {
        SCOPED_TRACE(e.name);
        const PcmFormat pcm(e.encoding, 1);
        std::vector<std::uint8_t> bytes(s.size() * static_cast<std::size_t>(pcm.sampleBytes()));
        for (std::size_t i = 0; i < s.size(); ++i)
            pcm.setUnit(bytes.data() + i * static_cast<std::size_t>(pcm.sampleBytes()), s[i]);
        Spectrogram g(48000);
        g.addPcm(bytes.data(), static_cast<int>(bytes.size()), pcm);
        g.finish();
        EXPECT_EQ(g.samples(), static_cast<std::int64_t>(s.size()));
        if (first.empty()) {
            for (int c = 0; c < g.columnCount(); ++c)
                first.push_back(g.column(c));
            continue;
        }
        ASSERT_EQ(g.columnCount(), static_cast<int>(first.size()));
        for (int c = 0; c < g.columnCount(); ++c) {
            const std::vector<float>& col = g.column(c);
            ASSERT_EQ(col.size(), first[static_cast<std::size_t>(c)].size());
            // The loudest cell of each column, in dB, the same.
            const auto loudest = [](const std::vector<float>& v) {
                return *std::max_element(v.begin(), v.end());
            };
            EXPECT_NEAR(loudest(col), loudest(first[static_cast<std::size_t>(c)]), 1.0) << c;
        }
    }
}

TEST(Spectrogram, TheColourScaleGrowsBrighterWithLevel) {
    int last = -1;
    for (double db = Spectrogram::kFloorDb - 10; db <= 5; db += 0.5) {
        const int b = brightness(Spectrogram::levelColour(db));
        EXPECT_GE(b, last) << db;
        last = b;
    }
    EXPECT_EQ(Spectrogram::levelColour(-150), qRgb(0, 0, 0));
    EXPECT_GT(brightness(Spectrogram::levelColour(0)), 600);
}

TEST(Spectrogram, ColumnsFollowASweepAndSilence) {
    const int rate = 22050;
    Spectrogram sg(rate);
    sg.addSamples(sweep(100, 8000, 2.0, rate));
    sg.addSilence(rate); // one second of a delay line
    sg.finish();
    EXPECT_EQ(sg.samples(), 3 * rate);
    EXPECT_NEAR(sg.columnCount() * sg.secondsPerColumn(), 3.0, 0.1);
    const LogFrequencyAxis axis(rate);
    const int soundColumns = static_cast<int>(2.0 / sg.secondsPerColumn());
    for (int c = 2; c < soundColumns - 2; c += 5) {
        const std::vector<float>& col = sg.column(c);
        const auto loudest = std::max_element(col.begin(), col.end()) - col.begin();
        const double t = (c + 1) * sg.secondsPerColumn() / 2.0; // the block's centre, as a share of the sweep
        const double expected = axis.position(100 * std::pow(80.0, t)) * Spectrogram::kRows;
        EXPECT_NEAR(static_cast<double>(loudest), expected, 10) << "column " << c;
        // Half scale is -6 dBFS; a fast sweep spreads over the bins it passes within one block.
        EXPECT_GT(col[static_cast<std::size_t>(loudest)], -25.0);
    }
    for (int c = soundColumns + 2; c < sg.columnCount(); ++c)
        EXPECT_LT(*std::max_element(sg.column(c).begin(), sg.column(c).end()), -150.0)
            << "silence, column " << c;
}

TEST(Spectrogram, ALongSoundMergesColumnsAndKeepsItsLength) {
    const int rate = 11025;
    Spectrogram sg(rate);
    sg.addSilence(static_cast<std::int64_t>(rate) * 60 * 30); // half an hour
    sg.addSamples(sweep(1000, 1000, 1.0, rate));
    sg.finish();
    EXPECT_LE(sg.columnCount(), Spectrogram::kMaxColumns);
    EXPECT_GT(sg.columnCount(), Spectrogram::kMaxColumns / 2);
    EXPECT_NEAR(sg.columnCount() * sg.secondsPerColumn(), 1801.0, 2 * sg.secondsPerColumn());
    // The one second of tone at the very end survives the merging.
    const std::vector<float>& last = sg.column(sg.columnCount() - 1);
    EXPECT_GT(*std::max_element(last.begin(), last.end()), -10.0);
}

TEST(Spectrogram, ThePictureShowsASweepRisingAcrossIt) {
    guiApp();
    const int rate = 48000;
    Spectrogram sg(rate);
    sg.addSamples(sweep(50, 15000, 4.0, rate));
    sg.finish();
    const QImage image = sg.picture(QStringLiteral("sweep.tns"));
    ASSERT_GE(image.width(), 640);
    ASSERT_GE(image.height(), 320);
    const QRect plot = Spectrogram::plotArea(image.size());
    ASSERT_TRUE(QRect(QPoint(0, 0), image.size()).contains(plot));

    // The brightest row of each column climbs from left to right.
    std::vector<int> rows;
    for (int x = plot.left() + 4; x < plot.right() - 4; ++x) {
        int best = -1, bestRow = -1;
        for (int y = plot.top(); y <= plot.bottom(); ++y) {
            const int b = brightness(image.pixel(x, y));
            if (b > best) {
                best = b;
                bestRow = plot.bottom() - y;
            }
        }
        rows.push_back(bestRow);
    }
    int rises = 0, falls = 0;
    for (std::size_t i = 8; i < rows.size(); i += 8)
        (rows[i] > rows[i - 8] ? rises : rows[i] < rows[i - 8] ? falls : rises) += 1;
    EXPECT_EQ(falls, 0);
    const LogFrequencyAxis axis(rate);
    EXPECT_NEAR(rows.front(), axis.position(50) * plot.height(), 0.06 * plot.height());
    EXPECT_NEAR(rows.back(), axis.position(15000) * plot.height(), 0.03 * plot.height());

    // Outside the plot: labels and axes on a light ground, so the picture is more than the levels.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < plot.left() - 2; ++x)
            dark += brightness(image.pixel(x, y)) < 300;
    EXPECT_GT(dark, 100) << "the frequency labels are drawn";
}

} // namespace
} // namespace tovin
