// Gapless scripts in the generator itself, headless on the ALSA backend, heard through a private
// PulseAudio server: each line's label when its sound begins, the device open from the first line
// to the last, the flash once at the end, and a bandwidth changed between lines.
#include "AlsaBackend.h"
#include "EventLoop.h"
#include "HeadlessGenerator.h"
#include "PulseRecorder.h"
#include "PulseServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace tovin;
using namespace tovin::test;

namespace {

// What a user sees, in order: labels, the device closing, flashes; each with its time.
struct Event {
    std::string what;
    qint64 ns;
};

class Watcher : public HeadlessObserver {
public:
    explicit Watcher(const QElapsedTimer& clock) : m_clock(clock) {}
    std::vector<Event> events;
    std::vector<std::string> problems;
    std::function<void()> onPass;

    void note(const std::string& what) { events.push_back({what, m_clock.nsecsElapsed()}); }
    bool inRealTime() const override { return true; }
    void lineStarted(const std::string& label) override { note(label); }
    void soundcardMessage(const std::string& text) override { problems.push_back(text); }
    void message(ScriptHost::Message, const std::string& text) override { problems.push_back(text); }
    void processedMessages() override {
        if (onPass)
            onPass();
    }

private:
    const QElapsedTimer& m_clock;
};

// The headless generator with the flash checked: the flash is noted with what the output does then.
class FlashingGenerator : public HeadlessGenerator {
public:
    FlashingGenerator(const HeadlessSettings& settings, Watcher& watcher)
        : HeadlessGenerator(settings, makeAlsaBackend(), watcher), m_watcher(watcher) {}
    bool flashWhenFinished() const override { return true; }
    void runFlash() override { m_watcher.note(core().output().Active() ? "flash while playing" : "flash"); }

private:
    Watcher& m_watcher;
};

std::string writeScript(const QTemporaryDir& folder, const std::string& bytes) {
    const std::string path = folder.filePath(QStringLiteral("s.tns")).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// When the sink first played sound, on the recorder's clock (by the sink's pace, not by when the
// recorder's block arrived: a busy machine delivers blocks late).
qint64 firstSoundNs(const PulseRecorder& recorder) {
    const std::vector<std::int16_t>& s = recorder.samples();
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > 1000)
            return recorder.timeOfFrame(i);
    return -1;
}

} // namespace

// Each label shows when its line's sound begins (within the sound server's step), not when the
// player reads the line, which is up to a round of buffers earlier; lines without sound show with
// the sound that follows them. The device stays open across the lines, so the lamp stays green and
// the screen saver off, and the flash runs once, after the last sound. Default and smallest buffers.
TEST(GaplessStream, LabelsShowWhenTheirSoundBeginsAndTheFlashRunsOnceAtTheEnd) {
    for (const bool smallest : {false, true}) {
        SCOPED_TRACE(smallest ? "smallest buffers" : "first-start buffers");
        PulseServer server;
        ASSERT_TRUE(server.running()) << server.log();
        QTemporaryDir folder;
        const std::string script = writeScript(
            folder,
            "rem g\r\ntone 1000 1 0 0 80 \r\ntone 1500 1 0 0 80 \r\nrem x\r\ntone 700 1 0 0 80 \r\nend\r\n");
        QElapsedTimer clock;
        clock.start();
        PulseRecorder recorder(clock, 5);
        ASSERT_TRUE(recorder.start());
        HeadlessSettings settings;
        settings.gaplessScripts = true;
        settings.signal.exactLength = true;
        if (smallest) {
            settings.buffers = "2";
            settings.bufferSize = "4096";
        }
        Watcher watcher(clock);
        FlashingGenerator generator(settings, watcher);
        bool wasActive = false;
        int closings = 0;
        watcher.onPass = [&] {
            const bool active = generator.core().output().Active();
            closings += wasActive && !active ? 1 : 0;
            wasActive = active;
            if (clock.elapsed() > 30000)
                generator.CancelClick();
        };
        generator.Runscript(script);
        ASSERT_TRUE(recorder.waitForTail());
        recorder.stop();

        EXPECT_TRUE(watcher.problems.empty()) << watcher.problems.front();
        EXPECT_EQ(closings, 1) << "the device closes once, after the last line's sound";
        std::vector<std::string> order;
        for (const Event& e : watcher.events)
            order.push_back(e.what);
        EXPECT_EQ(order,
                  (std::vector<std::string>{"Zeile 1: rem", "Zeile 2: tone", "Zeile 3: tone", "Zeile 4: rem",
                                            "Zeile 5: tone", "Zeile 6: end", "flash"}));
        const qint64 sound = firstSoundNs(recorder);
        ASSERT_GT(sound, 0) << "nothing was heard";
        ASSERT_EQ(watcher.events.size(), 7u);
        // Line 3 sounds from 1 s after the first sound, lines 4 and 5 from 2 s, the end after 3 s.
        // The output learns how far playback has got in the sound server's steps, one buffer here
        // (its period); a label shown when its line is read would come a round of buffers early.
        const double period = smallest ? 2048.0 / 22050 : 8192.0 / 22050;
        const double expected[] = {1.0, 2.0, 2.0, 3.0};
        // Measured from the first tone's label, which shows when its sound begins.
        const double latency = static_cast<double>(watcher.events[1].ns - sound) / 1e9;
        for (std::size_t i = 0; i < 4; ++i) {
            const double at = static_cast<double>(watcher.events[i + 2].ns - sound) / 1e9 - latency;
            EXPECT_GT(at, expected[i] - 0.05) << watcher.events[i + 2].what;
            EXPECT_LT(at, expected[i] + period + 0.1) << watcher.events[i + 2].what;
        }
    }
}

// The bandwidth changed while a gapless run plays (as a window's list could be): the device is
// closed after the sound queued so far and opened again at the new rate, so each line plays at its
// own rate and keeps its pitch.
TEST(GaplessStream, ABandwidthChangedBetweenLinesPlaysEachLineAtItsRate) {
    PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    QTemporaryDir folder;
    const std::string script = writeScript(folder, "tone 1000 1 0 0 80 \r\ntone 1000 1 0 0 80 \r\nend\r\n");
    QElapsedTimer clock;
    clock.start();
    PulseRecorder recorder(clock, 5);
    ASSERT_TRUE(recorder.start());
    HeadlessSettings settings;
    settings.gaplessScripts = true;
    Watcher watcher(clock);
    HeadlessGenerator generator(settings, makeAlsaBackend(), watcher);
    std::vector<int> rates;
    watcher.onPass = [&] {
        const AudioOut& out = generator.core().output();
        if (out.Active() && (rates.empty() || rates.back() != out.frameRate()))
            rates.push_back(out.frameRate());
        // The first line's sound is queued: the next line is read now.
        if (out.isHeld() && generator.core().engineState().Fs == 22050) {
            generator.fields().setBandwidthText("22050");
            generator.core().bandwidthChosen();
        }
        if (clock.elapsed() > 30000)
            generator.CancelClick();
    };
    generator.Runscript(script);
    ASSERT_TRUE(recorder.waitForTail());
    recorder.stop();

    EXPECT_TRUE(watcher.problems.empty()) << watcher.problems.front();
    EXPECT_EQ(rates, (std::vector<int>{22050, 44100}));
    const std::vector<std::int16_t>& s = recorder.samples();
    const ToneAnalysis all = analyseTone(s, PulseRecorder::kRate);
    ASSERT_TRUE(all.found);
    const auto part = [&](std::size_t from, std::size_t to) {
        return analyseTone(std::vector<std::int16_t>(s.begin() + static_cast<std::ptrdiff_t>(from),
                                                     s.begin() + static_cast<std::ptrdiff_t>(to)),
                           PulseRecorder::kRate);
    };
    const std::size_t second = PulseRecorder::kRate * 9 / 10;
    const ToneAnalysis first = part(all.first, all.first + second);
    const ToneAnalysis last = part(all.last - second, all.last);
    EXPECT_NEAR(first.frequency, 1000, 2);
    EXPECT_NEAR(last.frequency, 1000, 2);
}

// The server killed while the second line plays on the held stream: as by default, the sound
// card's message once, no flash, and the run ends after that line.
TEST(GaplessStream, ADeviceLostMidScriptEndsTheRunWithOneMessage) {
    PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    QTemporaryDir folder;
    const std::string script =
        writeScript(folder, "tone 1000 1 0 0 80 \r\ntone 440 10 0 0 80 \r\ntone 700 1 0 0 80 \r\nend\r\n");
    QElapsedTimer clock;
    clock.start();
    HeadlessSettings settings;
    settings.gaplessScripts = true;
    Watcher watcher(clock);
    FlashingGenerator generator(settings, watcher);
    QElapsedTimer second;
    watcher.onPass = [&] {
        if (!second.isValid() && generator.lastLabel() == "Zeile 2: tone")
            second.start();
        if (second.isValid() && second.elapsed() > 500)
            server.kill();
        if (clock.elapsed() > 30000)
            generator.CancelClick();
    };
    generator.Runscript(script);

    ASSERT_TRUE(second.isValid()) << "the second line never sounded";
    // Counted from the second line's start, so that a slow start costs nothing.
    EXPECT_LT(second.elapsed(), 10000) << "a ten-second tone: the run must end when the server goes";
    ASSERT_EQ(watcher.problems.size(), 1u);
    EXPECT_EQ(watcher.problems[0].rfind("Soundcard Error! The system message returned by ALSA was: \r", 0),
              0u);
    std::vector<std::string> order;
    for (const Event& e : watcher.events)
        order.push_back(e.what);
    EXPECT_EQ(order, (std::vector<std::string>{"Zeile 1: tone", "Zeile 2: tone"}));
    EXPECT_FALSE(generator.scriptDialogVisible());
    EXPECT_TRUE(generator.mainWindowEnabled());
    EXPECT_FALSE(generator.signalRunning());
    EXPECT_FALSE(generator.core().output().Active());
}
