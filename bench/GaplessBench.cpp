// tovin_gapless_bench: gapless scripts through ALSA into a private PulseAudio null sink.
//  - the time from a script's first ON to its first sample at the sink (the monitor recorded at low
//    latency), for the first-start buffers and the smallest ones, beside the buffer arithmetic;
//  - the process CPU time while a gapless script of one-second tones plays at 96000 samples/s.
// Usage: tovin_gapless_bench [seconds of the CPU run, default 30]
#include "AlsaBackend.h"
#include "HeadlessGenerator.h"
#include "PulseRecorder.h"
#include "PulseServer.h"

#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace tovin;
using namespace tovin::test;

namespace {

struct RealTime : HeadlessObserver {
    bool inRealTime() const override { return true; }
    void rejectedLine(const std::string&) override {}
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

HeadlessSettings settingsFor(const char* bandwidth, const char* buffers, const char* size) {
    HeadlessSettings settings;
    settings.bandwidth = bandwidth;
    settings.buffers = buffers;
    settings.bufferSize = size;
    settings.gaplessScripts = true;
    return settings;
}

std::string writeScript(const QTemporaryDir& folder, const std::string& name, const std::string& text) {
    const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Milliseconds from the script's start (its first line's ON) to the first sample on the sink.
double onToSound(const std::string& script, const HeadlessSettings& settings) {
    QElapsedTimer clock;
    clock.start();
    PulseRecorder recorder(clock, 5);
    if (!recorder.start())
        return -1;
    runUntil([] { return false; }, 300);
    RealTime observer;
    HeadlessGenerator generator(settings, makeAlsaBackend(), observer);
    const std::size_t before = recorder.samples().size();
    const qint64 onNs = clock.nsecsElapsed();
    generator.Runscript(script);
    runUntil([] { return false; }, 300);
    recorder.stop();
    const auto& s = recorder.samples();
    for (std::size_t i = before; i < s.size(); ++i) {
        if (std::abs(s[i]) <= 1000)
            continue;
        for (const auto& block : recorder.blocks())
            if (block.endSample > i) {
                const double backNs =
                    static_cast<double>(block.endSample - 1 - i) * 1e9 / PulseRecorder::kRate;
                return (static_cast<double>(block.arrivedNs - onNs) - backNs) / 1e6;
            }
    }
    return -1;
}

} // namespace

int main(int, char** argv) {
    const int seconds = argv[1] ? std::max(5, std::atoi(argv[1])) : 30;
    PulseServer server;
    if (!server.running()) {
        std::fprintf(stderr, "PulseAudio did not start\n%s\n", server.log().c_str());
        return 1;
    }
    QTemporaryDir folder;
    const std::string shortScript = writeScript(folder, "short.tns", "tone 1000 1 0 0 80 \r\nend\r\n");

    struct Case {
        const char *bandwidth, *buffers, *size, *label;
        int rate, bytes;
    };
    const Case cases[] = {{"11025", "4", "16384", "first-start: 22050/s, 4 x 16384 bytes", 22050, 4 * 16384},
                          {"11025", "2", "4096", "smallest: 22050/s, 2 x 4096 bytes", 22050, 2 * 4096},
                          {"48000", "2", "4096", "smallest: 96000/s, 2 x 4096 bytes", 96000, 2 * 4096}};
    std::printf("Gapless script: its first ON to the first sample at the sink (parec, 5 ms latency):\n");
    for (const Case& c : cases) {
        double sum = 0;
        int n = 0;
        for (int run = 0; run < 3; ++run) {
            const double ms = onToSound(shortScript, settingsFor(c.bandwidth, c.buffers, c.size));
            if (ms >= 0) {
                sum += ms;
                ++n;
            }
        }
        const double ringMs = 1000.0 * c.bytes / 2 / c.rate;
        if (n > 0)
            std::printf("  %-40s %7.1f ms (mean of %d); the buffers hold %.1f ms\n", c.label, sum / n, n,
                        ringMs);
        else
            std::printf("  %-40s no sound reached the sink\n", c.label);
    }

    // One-second tones, line after line, at 96000 samples/s for the whole run.
    std::string lines;
    for (int i = 0; i < seconds; ++i)
        lines += "tone " + std::to_string(500 + 37 * i) + " 1 0 0 80 \r\n";
    const std::string longScript = writeScript(folder, "long.tns", lines + "end\r\n");
    // Nothing records the sink now (the null sink keeps its own pace), so all the CPU time counted
    // is the generator's.
    QElapsedTimer clock;
    clock.start();
    RealTime observer;
    HeadlessGenerator generator(settingsFor("48000", "4", "16384"), makeAlsaBackend(), observer);
    const double cpu0 = cpuSeconds();
    const qint64 wall0 = clock.nsecsElapsed();
    generator.Runscript(longScript);
    const double cpu = cpuSeconds() - cpu0;
    const double wall = static_cast<double>(clock.nsecsElapsed() - wall0) / 1e9;
    std::printf(
        "CPU while a gapless script of %d one-second tones plays at 96000 samples/s, 16 bit, 4 x 16384 "
        "bytes, %.1f s:\n",
        seconds, wall);
    std::printf("  %.2f ms CPU per second of sound (%.2f %% of one core)\n", cpu * 1000 / wall,
                cpu * 100 / wall);
    return 0;
}
