// tovinator --play with the per-ear options, heard through a private PulseAudio server whose
// two-channel null sink's monitor is recorded as two channels.
#include "NoDisplay.h"
#include "PulseRecorder.h"
#include "PulseServer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace tovin::test;

namespace {

struct Heard {
    int status = -1;
    std::string err;
    std::vector<std::int16_t> left, right;
};

Heard playAndRecord(const QStringList& options) {
    Heard heard;
    PulseServer server;
    if (!server.running()) {
        ADD_FAILURE() << server.log();
        return heard;
    }
    QTemporaryDir folder;
    const std::string script = folder.filePath(QStringLiteral("ears.tns")).toStdString();
    std::ofstream(script, std::ios::binary) << "tone 1000 2 0 0 90\r\nend\r\n";
    QElapsedTimer clock;
    clock.start();
    PulseRecorder recorder(clock, 10, 2);
    if (!recorder.start()) {
        ADD_FAILURE() << "parec does not record";
        return heard;
    }
    QProcess process;
    process.setProcessEnvironment(environmentWithoutDisplay());
    // 22050 Hz bandwidth: the sink's own rate, so nothing is resampled on the way.
    process.start(QStringLiteral(TOVINATOR_PROGRAM),
                  QStringList{QStringLiteral("--play"), QString::fromStdString(script),
                              QStringLiteral("--bandwidth"), QStringLiteral("22050")} +
                      options);
    runUntil([&] { return process.state() == QProcess::NotRunning; }, 30000);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    if (!recorder.waitForTail(400))
        ADD_FAILURE() << "the recording stopped";
    recorder.stop();
    heard.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    heard.err = process.readAllStandardError().toStdString();
    const std::vector<std::int16_t>& frames = recorder.samples();
    for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
        heard.left.push_back(frames[i]);
        heard.right.push_back(frames[i + 1]);
    }
    return heard;
}

} // namespace

// Left only: the tone on the left, and on the right nothing but digital zero, the whole recording
// long.
TEST(StereoPlay, LeftOnlyIsHeardLeftAndTheRightIsDigitalSilence) {
    const Heard heard = playAndRecord({QStringLiteral("--route"), QStringLiteral("left")});
    EXPECT_EQ(heard.status, 0) << heard.err;
    const ToneAnalysis left = analyseTone(heard.left, PulseRecorder::kRate);
    ASSERT_TRUE(left.found) << "nothing reached the left channel";
    EXPECT_NEAR(left.frequency, 1000, 0.05);
    EXPECT_NEAR(left.seconds, 2.0, 0.2);
    std::size_t nonZero = 0;
    for (const std::int16_t s : heard.right)
        nonZero += s != 0;
    EXPECT_EQ(nonZero, 0u) << "of " << heard.right.size() << " right samples";
    std::printf("left only: left %.4f Hz for %.3f s; right: %zu of %zu samples not zero\n", left.frequency,
                left.seconds, nonZero, heard.right.size());
}

// A beat of 4 Hz: 1000 Hz on the left, 1004 Hz on the right, each measured on its own channel.
TEST(StereoPlay, ABeatOfFourHertzGivesAThousandLeftAndAThousandAndFourRight) {
    const Heard heard = playAndRecord({QStringLiteral("--beat"), QStringLiteral("4")});
    EXPECT_EQ(heard.status, 0) << heard.err;
    const ToneAnalysis left = analyseTone(heard.left, PulseRecorder::kRate);
    const ToneAnalysis right = analyseTone(heard.right, PulseRecorder::kRate);
    ASSERT_TRUE(left.found && right.found);
    EXPECT_NEAR(left.frequency, 1000, 0.05);
    EXPECT_NEAR(right.frequency, 1004, 0.05);
    EXPECT_NEAR(right.frequency - left.frequency, 4, 0.01);
    EXPECT_NEAR(right.seconds, left.seconds, 0.01);
    std::printf("beat 4 Hz: left %.4f Hz, right %.4f Hz, difference %.4f Hz\n", left.frequency,
                right.frequency, right.frequency - left.frequency);
}

// The buffer size counts per channel: two channels are heard for as long as one, with the same
// number of buffers of the same duration.
TEST(StereoPlay, TwoChannelsLastAsLongAsOne) {
    const Heard mono = playAndRecord({});
    const Heard stereo = playAndRecord({QStringLiteral("--stereo")});
    EXPECT_EQ(mono.status, 0) << mono.err;
    EXPECT_EQ(stereo.status, 0) << stereo.err;
    const ToneAnalysis one = analyseTone(mono.left, PulseRecorder::kRate);
    const ToneAnalysis two = analyseTone(stereo.left, PulseRecorder::kRate);
    const ToneAnalysis twoRight = analyseTone(stereo.right, PulseRecorder::kRate);
    ASSERT_TRUE(one.found && two.found && twoRight.found);
    EXPECT_NEAR(two.seconds, one.seconds, 0.05);
    EXPECT_NEAR(twoRight.seconds, one.seconds, 0.05);
    std::printf("mono heard %.3f s, stereo %.3f s left and %.3f s right\n", one.seconds, two.seconds,
                twoRight.seconds);
}
