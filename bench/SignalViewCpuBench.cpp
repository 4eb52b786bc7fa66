// tovin_signal_view_bench: what the signal view costs. The generator's core plays through ALSA into a
// private PulseAudio null sink at 48000 samples/s, first a steady 1000 Hz sine (a picture that
// stands still), then a looping logarithmic sweep from 20 Hz to 20 kHz in 10 s (a picture that
// moves every time), each with the view ("Signalansicht") hidden and then shown on a private X
// server (Xvfb); prints the process CPU time of each phase, what showing the view costs, and the
// pictures drawn per second. The X server's own work of putting the pictures on its screen is its
// process, not this one, and is not counted.
// Usage: tovin_signal_view_bench [seconds per phase, default 20]
#include "AlsaBackend.h"
#include "GeneratorCore.h"
#include "GuiTestSupport.h"
#include "MemoryToneFields.h"
#include "PulseServer.h"
#include "RecordingView.h"
#include "TfrmSignalView.h"
#include "XServer.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tovin;

namespace {

double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Phase {
    double cpuPercent = 0;
    double picturesPerSecond = 0;
};

// Lets the event loop run for `seconds` and measures the process CPU time meanwhile.
Phase measure(int seconds, const TfrmSignalView& view) {
    const int pictures0 = view.picturesDrawn();
    const double cpu0 = processCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return {(processCpuSeconds() - cpu0) * 100 / wall, (view.picturesDrawn() - pictures0) / wall};
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    tovin::testing::XServer x;
    if (!x.running()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(x.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    tovin::testing::ensureApplication();
    test::PulseServer server;
    if (!server.running()) {
        std::fprintf(stderr, "PulseAudio did not start\n%s\n", server.log().c_str());
        return 1;
    }

    MemoryToneFields fields;
    test::RecordingView recording;
    GeneratorCore core{fields, recording, makeAlsaBackend()};
    core.bindFields(fields);
    fields.setBandwidthText("24000"); // 48000 samples/s
    recording.buffers = "4";
    recording.bufferSize = "16384";
    core.applyOutputSettingsAtCreation();
    TfrmSignalView view(core);

    struct Result {
        const char* tone;
        Phase hidden, shown;
    };
    std::vector<Result> results;
    int underruns = 0;
    bool playing = true;
    for (const bool sweep : {false, true}) {
        if (sweep) {
            fields.setText(ToneText::fInit, "20");
            fields.setText(ToneText::fFinal, "20000");
            fields.setText(ToneText::Duration, "10");
            fields.setChecked(ToneCheck::Logarithmic, true);
            fields.setActivePage(TonePage::Sweep);
        }
        core.switchOnOrOff();
        test::runUntil([&] { return core.signalRunning(); }, 5000);
        test::runUntil([] { return false; }, 1000); // past the start
        Result r{sweep ? "log sweep 20 Hz to 20 kHz" : "sine 1000 Hz", measure(seconds, view), {}};
        view.show();
        test::runUntil([&] { return view.picturesDrawn() > 0; }, 5000);
        r.shown = measure(seconds, view);
        view.hide();
        results.push_back(r);
        playing = playing && core.playing();
        underruns += core.output().backend().underrunCount();
        core.switchOnOrOff();
        test::runUntil([&] { return !core.playing(); }, 3000);
    }

    std::printf("Playing 48000 samples/s, 16 bit, 4 x 16384 bytes, %d s per phase; the view %dx%d on Xvfb:\n",
                seconds, view.width(), view.height());
    for (const Result& r : results) {
        const double cost = r.shown.cpuPercent - r.hidden.cpuPercent;
        std::printf("  %s\n", r.tone);
        std::printf("    view hidden:        %6.2f %% of one core\n", r.hidden.cpuPercent);
        std::printf("    view shown:         %6.2f %% of one core, %.1f pictures/s\n", r.shown.cpuPercent,
                    r.shown.picturesPerSecond);
        std::printf("    cost of showing it: %6.2f %% of one core\n", cost);
    }
    std::printf("  underruns %d; still playing at the end: %s\n", underruns, playing ? "yes" : "no");
    return 0;
}
