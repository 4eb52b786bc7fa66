// tovin_play_bench: the generator's engine and output playing a 96000 samples/s tone through ALSA
// into a private PulseAudio null sink, with the tone fields untouched. Prints the process CPU time
// over the run, each thread's share and wake-ups, and the time the fill handler takes per buffer.
// Nothing records the sink in this process, so all the CPU time counted is the generator's.
// Usage: tovin_play_bench [seconds, default 30] [buffers, default 4] [buffer bytes, default 16384]
#include "AlsaBackend.h"
#include "BenchTone.h"
#include "GeneratorCore.h"
#include "MemoryToneFields.h"
#include "PulseServer.h"
#include "RecordingView.h"
#include "SampleSynth.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace tovin;
using namespace tovin::test;

namespace {

double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct ThreadTimes {
    std::string name;
    double cpuSeconds = 0;
    long wakeUps = 0; // voluntary context switches: each is a sleep that ended in a wake-up
};

// Every thread of this process, from /proc.
std::map<std::string, ThreadTimes> threadTimes() {
    std::map<std::string, ThreadTimes> out;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const QString& tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadTimes t;
        QFile stat("/proc/self/task/" + tid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const int open = s.indexOf('('), close = s.lastIndexOf(')');
        t.name = s.mid(open + 1, close - open - 1).toStdString();
        const QList<QByteArray> fields = s.mid(close + 2).split(' ');
        if (fields.size() > 13) // utime and stime are fields 14 and 15 of the whole line
            t.cpuSeconds = (fields[11].toDouble() + fields[12].toDouble()) / tick;
        QFile status("/proc/self/task/" + tid + "/status");
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("voluntary_ctxt_switches:"))
                    t.wakeUps = line.mid(line.indexOf(':') + 1).trimmed().toLong();
        out[tid.toStdString()] = t;
    }
    return out;
}

double threadCpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Median fill time of one buffer of `bytes` at 96000 samples/s, 16 bit, outside the playing run.
double fillMicroseconds(int bytes, int wave) {
    BenchTone rig;
    auto& [state, fields, context, logic] = rig;
    fields.setWaveFormIndex(wave);
    logic.fEditExit();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bytes));
    std::vector<double> times;
    for (int i = 0; i < 300; ++i) {
        int size = bytes;
        const auto t0 = std::chrono::steady_clock::now();
        AudioOut1FillBuffer(state, fields, SampleEncoding::Signed16, buffer.data(), size);
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const char* buffers = argc > 2 ? argv[2] : "4";
    const char* bufferBytes = argc > 3 ? argv[3] : "16384";
    PulseServer server;
    if (!server.running()) {
        std::fprintf(stderr, "PulseAudio did not start\n%s\n", server.log().c_str());
        return 1;
    }

    MemoryToneFields fields;
    RecordingView view;
    GeneratorCore core{fields, view, makeAlsaBackend()};
    core.bindFields(fields);
    fields.setBandwidthText("48000");
    view.buffers = buffers;
    view.bufferSize = bufferBytes;
    core.applyOutputSettingsAtCreation();

    // The same handler, timed: thread CPU time per buffer.
    int fills = 0;
    double fillSeconds = 0, fillMax = 0;
    core.wrapFill([&](const AudioOut::FillHandler& fill, std::uint8_t* buffer, int& size) {
        const double t0 = threadCpuNow();
        const bool goesOn = fill(buffer, size);
        const double t = threadCpuNow() - t0;
        ++fills;
        fillSeconds += t;
        fillMax = std::max(fillMax, t);
        return goesOn;
    });

    core.switchOnOrOff();
    runUntil([&] { return core.signalRunning(); }, 5000);
    runUntil([] { return false; }, 1000); // past the start
    fills = 0;
    fillSeconds = fillMax = 0;
    const auto threads0 = threadTimes();
    const double cpu0 = processCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = processCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const auto threads1 = threadTimes();
    const bool active = core.playing();
    const int underruns = core.output().backend().underrunCount();
    core.switchOnOrOff();
    runUntil([&] { return !core.playing(); }, 3000);

    const int bytes = std::atoi(bufferBytes);
    const double bufferMs = bytes / 2 * 1000.0 / 96000;
    std::printf("Playing 96000 samples/s, 16 bit, sine 1000 Hz, %s x %s bytes (%.1f ms each), %.1f s:\n",
                buffers, bufferBytes, bufferMs, wall);
    std::printf(
        "  process CPU %.1f ms per s of sound = %.2f %% of one core; underruns %d; still playing: %s\n",
        cpu * 1000 / wall, cpu * 100 / wall, underruns, active ? "yes" : "no");
    if (fills > 0)
        std::printf("  fill handler: %d buffers, %.1f us each on average (%.3f %% of its playing time), "
                    "at most %.1f us\n",
                    fills, fillSeconds / fills * 1e6, fillSeconds / fills * 1e5 / bufferMs, fillMax * 1e6);
    std::printf("  %-18s %10s %10s\n", "thread", "CPU %", "wake-ups/s");
    for (const auto& [tid, t1] : threads1) {
        const auto it = threads0.find(tid);
        const ThreadTimes t0 = it == threads0.end() ? ThreadTimes{} : it->second;
        std::printf("  %-18s %10.2f %10.1f\n", t1.name.c_str(), (t1.cpuSeconds - t0.cpuSeconds) * 100 / wall,
                    static_cast<double>(t1.wakeUps - t0.wakeUps) / wall);
    }
    for (const int size : {16384, 64536}) {
        const double us = fillMicroseconds(size, 0);
        const double playMs = size / 2 * 1000.0 / 96000;
        std::printf("Fill of one %d-byte buffer (sine, 96000/s, 16 bit): %.1f us = %.3f %% of its %.1f ms\n",
                    size, us, us / 10 / playMs, playMs);
    }
    return 0;
}
