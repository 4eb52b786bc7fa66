// The response's grid, its CSV, references read from files and divided out, and its picture.
#include "FrequencyResponse.h"
#include "ResponsePicture.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace tovin {
namespace {

// Checks the response type and what is made from it on curves built here, without any recording.
// The first function lays a level and a zero phase on the standard grid; the tests change what
// they need and then write the curve as CSV, divide a reference out of it or draw it. The CSV
// written by one test must be readable by the same parser that another feeds with texts made by
// hand. The picture is judged by reading its pixels back, so the Qt application has to exist
// before it is drawn.
FrequencyResponse flatResponse(double levelDb) {
    FrequencyResponse r;
    r.sampleRate = 48000;
    r.frequencies = responseGrid(20, 20000);
    r.levelDb.assign(r.frequencies.size(), levelDb);
    r.phaseDeg.assign(r.frequencies.size(), 0.0);
    for (auto& curve : r.smoothedDb)
        curve = r.levelDb;
    for (auto& curve : r.harmonicDb)
        curve.assign(r.frequencies.size(), -60.0);
    r.latencyFrames = 5712;
    r.impulse.assign(480 + 2400, 0.0);
    // Frame 480 is 10 ms in at 48000/s and the impulse starts at -10 ms, so the spike stands at
    // time zero.
    r.impulse[480] = 0.3;
    r.impulseStartMs = -10;
    return r;
}

TEST(FrequencyResponse, TheGridHas48PointsAnOctaveFrom20HzAndEndsAtTheTop) {
    const std::vector<double> grid = responseGrid(20, 20000);
    // From 20 to 20000 Hz are 9.966 octaves, or 478.4 steps of 1/48: 479 points counting 20 Hz,
    // and 20000 Hz itself as the 480th.
    EXPECT_EQ(grid.size(), 480u);
    EXPECT_DOUBLE_EQ(grid.front(), 20.0);
    EXPECT_DOUBLE_EQ(grid.back(), 20000.0);
    // The last step is left out, as the grid closes on the top frequency with a step shorter than
    // the others.
    for (std::size_t i = 1; i + 1 < grid.size(); ++i)
        EXPECT_NEAR(grid[i] / grid[i - 1], std::pow(2.0, 1.0 / 48), 1e-12);
    const std::vector<double> narrow = responseGrid(20, 0.45 * 11025);
    EXPECT_DOUBLE_EQ(narrow.back(), 4961.25);
}

TEST(FrequencyResponse, TheCsvHasOneHeaderLineAndPlainNumbersWithADot) {
    FrequencyResponse r = flatResponse(-6.02);
    // The phase is written with two decimals, so this value must round to -180.00.
    r.phaseDeg[1] = -179.996;
    const std::string csv = responseCsv(r, "Frequenz in Hz,Pegel in dB,Phase in Grad");
    EXPECT_EQ(
        csv.rfind("# Frequenz in Hz,Pegel in dB,Phase in Grad\n20.000,-6.020,0.00\n20.291,-6.020,-180.00\n",
                  0),
        0u)
        << csv.substr(0, 120);
    // One header and 480 rows, the last one ended by a newline too.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 481);
    EXPECT_NE(csv.find("\n20000.000,-6.020,0.00\n"), std::string::npos);
    // Read back as a reference, it is the same curve.
    const ReferenceCurve back = parseReferenceCurve(csv);
    ASSERT_EQ(back.frequencies.size(), 480u);
    EXPECT_NEAR(back.levelDb[7], -6.02, 1e-9);
    EXPECT_EQ(back.phaseDeg.size(), 480u);
}

// H2 to H5 of a row at f lie at 2f to 5f, so with a band up to 20000 Hz they drop out above 10000,
// 6667, 5000 and 4000 Hz. NAN marks a harmonic that was not measured and becomes an empty field,
// which keeps the columns in place.
TEST(FrequencyResponse, DistortionCsvLeavesHarmonicsAboveTheBandEmpty) {
    FrequencyResponse r = flatResponse(0);
    for (std::size_t i = 0; i < r.frequencies.size(); ++i)
        for (int k = 0; k < 4; ++k)
            if ((k + 2) * r.frequencies[i] > 20000)
                r.harmonicDb[static_cast<std::size_t>(k)][i] = NAN;
    const std::string csv = distortionCsv(r, "H");
    EXPECT_NE(csv.find("\n20.000,-60.00,-60.00,-60.00,-60.00\n"), std::string::npos);
    EXPECT_NE(csv.find(",-60.00,-60.00,,\n"), std::string::npos); // H4 and H5 above the band
    // Searching from before the final newline finds the one ahead of the last row. Its frequency
    // shows that rows with no harmonic left, above 10000 Hz, are not written.
    const std::size_t lastLine = csv.rfind('\n', csv.size() - 2);
    EXPECT_LE(std::stod(csv.substr(lastLine + 1)), 10000.0);
}

TEST(FrequencyResponse, CalibrationFilesOfTheUsualKindsAreRead) {
    struct Case {
        const char* text;
        std::size_t points;
        double levelAt1k;
        bool phase;
    };
    // The -3.2 and 1234 in the quoted header must not count as a point. With semicolons between
    // the columns a comma is the decimal sign, and a third column is the phase.
    const Case cases[] = {
        {"\"Sens Factor =-3.2dB, SERNO: 1234\"\n20 -1.5\n1000 0.0\n20000 2.5\n", 3, 0.0, false},
        {"* measured\n20\t-1.5\t10\n1000\t0.25\t0\n20000\t2.5\t-10\n", 3, 0.25, true},
        {"Frequenz;Pegel\n20,0;-1,5\n1000,0;0,5\n", 2, 0.5, false},
        {"# ours\n20.000,1.000,5.00\r\n1000.000,-1.000,0.00\r\n", 2, -1.0, true},
    };
    for (const Case& c : cases) {
        const ReferenceCurve curve = parseReferenceCurve(c.text);
        EXPECT_EQ(curve.frequencies.size(), c.points) << c.text;
        const auto at1k = curve.at(1000);
        ASSERT_TRUE(at1k) << c.text;
        EXPECT_NEAR(at1k->first, c.levelAt1k, 1e-9) << c.text;
        EXPECT_EQ(!curve.phaseDeg.empty(), c.phase) << c.text;
    }
    // Refused are an empty text, a single point, falling frequencies and lines without numbers.
    for (const char* bad : {"", "20 1\n", "1000 1\n20 2\n", "x,y\nfoo,bar\n"})
        EXPECT_THROW(parseReferenceCurve(bad), std::runtime_error) << bad;
}

TEST(FrequencyResponse, AReferenceIsDividedOutWhereItReaches) {
    FrequencyResponse r = flatResponse(-3);
    r.phaseDeg.assign(r.frequencies.size(), 170.0);
    ReferenceCurve ref = ReferenceCurve::of(flatResponse(-5));
    ref.phaseDeg.assign(ref.frequencies.size(), -170.0);
    // Reaching from 100 Hz to 10 kHz only.
    ReferenceCurve part = parseReferenceCurve("100 -5 -170\n1000 -4 -170\n10000 -5 -170\n");
    FrequencyResponse whole = r;
    // -3 dB less -5 dB leaves 2 dB; 170 less -170 degrees is 340, which wraps to -20.
    whole.divideBy(ref);
    ASSERT_EQ(whole.frequencies.size(), r.frequencies.size());
    for (std::size_t i = 0; i < whole.frequencies.size(); ++i) {
        EXPECT_NEAR(whole.levelDb[i], 2.0, 1e-9);
        EXPECT_NEAR(whole.phaseDeg[i], -20.0, 1e-9); // the shorter way round
        EXPECT_NEAR(whole.smoothed(Smoothing::ThirdOctave)[i], 2.0, 1e-9);
        EXPECT_NEAR(whole.harmonicDb[0][i], -60.0, 1e-9); // relative already
    }
    r.divideBy(part);
    const double step = std::pow(2.0, 1.0 / 48);
    // The grid is cut to the reference's range but its points do not move: the first one kept is
    // 20 * 2^(112/48), about 100.8 Hz.
    EXPECT_GE(r.frequencies.front(), 100.0);
    EXPECT_LT(r.frequencies.front(), 100.0 * step);
    EXPECT_LE(r.frequencies.back(), 10000.0);
    EXPECT_GT(r.frequencies.back(), 10000.0 / step);
    EXPECT_EQ(r.levelDb.size(), r.frequencies.size());
    EXPECT_NEAR(r.levelDb[0], 2.0, 0.05);
    EXPECT_NEAR(r.harmonicAt(2, 1000), -60.0, 1e-9);
}

// QGuiApplication keeps references to argc and argv, so they are static and live as long as it
// does. The first call creates the application and later ones return the same one.
QGuiApplication& guiApp() {
    static int argc = 1;
    static char name[] = "measure_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

TEST(ResponsePicture, AFlatResponseIsOneLevelLineAndTheImpulseOneSpike) {
    guiApp();
    const FrequencyResponse r = flatResponse(0);
    const QImage image = responsePicture(r, Smoothing::SixthOctave, QStringLiteral("Test"));
    ASSERT_EQ(image.size(), QSize(960, 640));
    // The upper panel is compared with this exact value, so it must stay the colour the picture
    // draws the response in.
    const QRgb blue = qRgb(20, 70, 170);
    // The response's colour fills one band of rows across the upper panel and no other rows there.
    std::vector<int> rows;
    for (int y = 40; y < 360; ++y) {
        int count = 0;
        for (int x = 80; x < 930; ++x)
            count += image.pixel(x, y) == blue;
        // More than 600 of the 850 columns must match, so a short stroke in the same colour does
        // not count as the curve.
        if (count > 600)
            rows.push_back(y);
    }
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.back() - rows.front(), 3);
    // The impulse: the response's colour rises to the panel's top in a few columns only.
    int spikeColumns = 0;
    for (int x = 80; x < 930; ++x) {
        int count = 0;
        // Here a range of blues counts, so blended edge pixels are included. A column belongs to
        // the spike when more than 60 of its 200 rows match, which a flat stretch of the line does
        // not reach.
        for (int y = 400; y < 600; ++y)
            count += qBlue(image.pixel(x, y)) > 150 && qRed(image.pixel(x, y)) < 100;
        spikeColumns += count > 60;
    }
    EXPECT_GE(spikeColumns, 1);
    EXPECT_LE(spikeColumns, 4);
}

} // namespace
} // namespace tovin
