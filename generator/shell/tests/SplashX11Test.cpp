// The splash's fade as the X server sees it: on a compositing desktop only what has reached the
// server is drawn, so every opacity step must be there before the next one is set.
#include "TfrmStartSplash.h"
#include "XServer.h"

#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace tovin::testing {
namespace {

TEST(SplashOnX, EveryOpacityStepReachesTheServer) {
    XServer server;
    if (!server.running())
        GTEST_SKIP() << "Xvfb did not start";
    // This program's only application object, on the real X platform.
    qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "splash_x11_test";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    XObserver observer(server.display());
    ASSERT_TRUE(observer.connected());

    TfrmStartSplash splash;
    splash.show();
    const auto window = static_cast<xcb_window_t>(splash.winId());
    std::vector<long long> seen;
    std::vector<long long> expected;
    SplashTiming timing;
    timing.setOpacity = [&](int alpha) {
        splash.setOpacity(alpha);
        expected.push_back(static_cast<long long>(qRound64(alpha / 255.0 * 0xffffffffLL)));
    };
    // As at start-up: a short sleep, then the waiting events; then look from outside.
    timing.wait = [&](int) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
        seen.push_back(observer.cardinal(window, "_NET_WM_WINDOW_OPACITY"));
    };
    timing.repaint = [&] { splash.repaint(); };
    splash::fadeIn(timing);
    splash::fadeOut(timing);
    EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace tovin::testing
