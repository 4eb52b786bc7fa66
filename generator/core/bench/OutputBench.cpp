// Figures for the ALSA output against a private PulseAudio server with a null sink:
//  - the time from OnButtonClick to the first sound reaching the sink (seen on its monitor),
//  - the process CPU time per second of playing a 96000 samples/s tone.
// Usage: tovin_output_bench [seconds of the CPU run, default 30]
#include "AlsaBackend.h"
#include "GeneratorCore.h"
#include "MemoryToneFields.h"
#include "PulseRecorder.h"
#include "PulseServer.h"
#include "RecordingView.h"

#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

using namespace tovin;
using namespace tovin::test;

namespace {

// core is built from fields and view, so both must stay declared above it.
struct Generator {
    MemoryToneFields fields;
    RecordingView view;
    GeneratorCore core{fields, view, makeAlsaBackend()};

    Generator(const char* bandwidth, const char* buffers, const char* size) {
        core.bindFields(fields);
        fields.setBandwidthText(bandwidth);
        view.buffers = buffers;
        view.bufferSize = size;
        // Comes after the texts are set, because the sample rate is taken from the bandwidth:
        // "48000" gives 96000/s.
        core.applyOutputSettingsAtCreation();
    }
};

// User plus system time of this process with all its threads; child processes are not counted.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Milliseconds from the click to the first sample above the silence threshold on the sink.
double clickToSound(const char* bandwidth, const char* buffers, const char* size) {
    QElapsedTimer clock;
    clock.start();
    PulseRecorder recorder(clock);
    if (!recorder.start())
        return -1;
    // The condition is never true, so this just runs the event loop for 300 ms and lets the
    // recording get going before the click.
    runUntil([] { return false; }, 300);
    Generator g(bandwidth, buffers, size);
    const std::size_t before = recorder.samples().size();
    const qint64 clickNs = clock.nsecsElapsed();
    g.core.switchOnOrOff();
    std::size_t first = 0;
    const bool heard = runUntil(
        [&] {
            const auto& s = recorder.samples();
            // Each poll resumes where the last one stopped, and samples recorded before the click
            // are skipped. The threshold of 1000 is about 3 % of 16-bit full scale.
            for (std::size_t i = std::max(before, first); i < s.size(); ++i)
                if (std::abs(s[i]) > 1000) {
                    first = i;
                    return true;
                }
            first = s.size();
            return false;
        },
        5000);
    g.core.switchOnOrOff();
    runUntil([&] { return !g.core.playing(); }, 2000);
    if (!heard)
        return -1;
    // Only whole blocks carry an arrival time, which is taken as that of their last sample. The
    // time is therefore moved back by the samples after the first loud one: 480 of them at 48000/s
    // would take off 10 ms.
    for (const auto& block : recorder.blocks())
        if (block.endSample > first) {
            const double backNs =
                static_cast<double>(block.endSample - 1 - first) * 1e9 / PulseRecorder::kRate;
            return (static_cast<double>(block.arrivedNs - clickNs) - backNs) / 1e6;
        }
    return -1;
}

} // namespace

int main(int, char**) {
    const char* env = std::getenv("TOVIN_BENCH_SECONDS");
    const int seconds = env ? std::atoi(env) : 30;
    PulseServer server;
    if (!server.running()) {
        std::fprintf(stderr, "PulseAudio did not start\n%s\n", server.log().c_str());
        return 1;
    }

    struct Case {
        const char *bandwidth, *buffers, *size, *label;
    };
    // The size counts bytes, two per 16-bit sample: 4 x 16384 bytes hold 32768 samples, about 1.5
    // s at 22050/s, while 2 x 4096 bytes at 96000/s hold only about 43 ms.
    const Case cases[] = {{"11025", "4", "16384", "defaults: 22050/s, 4 x 16384 bytes"},
                          {"48000", "2", "4096", "96000/s, 2 x 4096 bytes"},
                          {"22050", "2", "4096", "44100/s, 2 x 4096 bytes"}};
    std::printf("Click to first sound at the sink (monitor recorded with parec, 10 ms latency):\n");
    for (const Case& c : cases) {
        double sum = 0;
        int n = 0;
        for (int run = 0; run < 3; ++run) {
            const double ms = clickToSound(c.bandwidth, c.buffers, c.size);
            // A run without sound returns -1 and is left out of the mean: 700, 710 and -1 print
            // 705.0 (mean of 2).
            if (ms >= 0) {
                sum += ms;
                ++n;
            }
        }
        if (n > 0)
            std::printf("  %-36s %7.1f ms (mean of %d)\n", c.label, sum / n, n);
        else
            std::printf("  %-36s no sound reached the sink\n", c.label);
    }

    QElapsedTimer clock;
    clock.start();
    PulseRecorder recorder(clock); // keeps the sink at a steady pace, as a sound card would
    recorder.start();
    Generator g("48000", "4", "16384");
    g.core.switchOnOrOff();
    // Waits for the tone to start, so that opening the device is not counted as CPU time of
    // playing.
    runUntil([&] { return g.core.signalRunning(); }, 5000);
    const double cpu0 = cpuSeconds();
    const qint64 wall0 = clock.nsecsElapsed();
    // Buffers are refilled from this thread's event loop, so it has to keep running while the time
    // is measured.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = cpuSeconds() - cpu0;
    const double wall = static_cast<double>(clock.nsecsElapsed() - wall0) / 1e9;
    // Read before the switch-off below, which would make it false; a "no" means the tone did not
    // last through the measurement.
    const bool active = g.core.playing();
    const int underruns = g.core.output().backend().underrunCount();
    g.core.switchOnOrOff();
    runUntil([&] { return !g.core.playing(); }, 2000);
    std::printf("CPU while playing 96000 samples/s, 16 bit, 4 x 16384 bytes, %.1f s:\n", wall);
    // For example, 0.3 s of CPU over 30 s prints 10.00 ms per second, or 1.00 % of one core.
    std::printf("  %.2f ms CPU per second of sound (%.2f %% of one core), underruns %d, still playing: %s\n",
                cpu * 1000 / wall, cpu * 100 / wall, underruns, active ? "yes" : "no");
    return 0;
}
