// The finish flash: three times black and white over the whole screen, then hidden.
#include "ShellTestSupport.h"
#include "TfrmFlash.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <cstdio>

namespace tovin::testing {
namespace {

// One record for each call of the window's wait function, taken while that colour is on show.
struct Step {
    QColor colour; // what the window paints while the step waits
    bool visible;
    QRect geometry;
    int milliseconds;
    int timerTicks; // a timer's ticks handled so far
};

class FlashWindowTest : public ::testing::Test {
protected:
    // Replaces the screen size and the wait with functions of the fixture. The wait does not
    // sleep: it grabs the window, notes its middle pixel and state, and returns, so the six steps
    // run without delay.
    void SetUp() override {
        ensureApplication();
        flash = std::make_unique<TfrmFlash>();
        flash->screenGeometry = [this] { return screen; };
        flash->wait = [this](int ms) {
            const QImage shot = flash->grab().toImage();
            steps.push_back({shot.pixelColor(shot.width() / 2, shot.height() / 2), flash->isVisible(),
                             flash->geometry(), ms, ticks});
        };
        QObject::connect(&timer, &QTimer::timeout, [this] { ++ticks; });
        // An interval of 0 fires whenever the event loop handles events, so ticks grows only if
        // the flash does so.
        timer.start(0);
    }

    std::unique_ptr<TfrmFlash> flash;
    QRect screen{0, 0, 1024, 768};
    std::vector<Step> steps;
    QTimer timer;
    int ticks = 0;
};

TEST_F(FlashWindowTest, BlackAndWhiteThreeTimesOverTheScreenThenHidden) {
    EXPECT_FALSE(flash->isVisible());
    EXPECT_TRUE(flash->windowFlags() & Qt::FramelessWindowHint);
    flash->flash();
    ASSERT_EQ(steps.size(), 6u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Steps 0, 2 and 4 are black, 1, 3 and 5 white.
        const QColor expected = i % 2 == 0 ? QColor(Qt::black) : QColor(Qt::white);
        EXPECT_EQ(steps[i].colour, expected) << i;
        EXPECT_TRUE(steps[i].visible) << i;
        EXPECT_EQ(steps[i].geometry, screen) << i;
        EXPECT_EQ(steps[i].milliseconds, 200) << i;
    }
    EXPECT_EQ(steps.back().colour, QColor(Qt::white));
    EXPECT_FALSE(flash->isVisible());
}

TEST_F(FlashWindowTest, CoversTheScreenAsItIsAtTheFlash) {
    flash->flash();
    // The fixture's function reads this member on each call, so the second flash must ask again to
    // match.
    screen = QRect(0, 0, 1920, 1080); // the resolution changed since the last flash
    steps.clear();
    flash->flash();
    ASSERT_EQ(steps.size(), 6u);
    for (const Step& s : steps)
        EXPECT_EQ(s.geometry, screen);
}

TEST_F(FlashWindowTest, HandlesMessagesBetweenTheSteps) {
    flash->flash();
    ASSERT_EQ(steps.size(), 6u);
    // The replaced wait handles no events itself, so a higher count must come from the flash
    // between two waits.
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_GT(steps[i].timerTicks, steps[i - 1].timerTicks) << i;
}

// Uses the real wait: 6 steps of 200 ms give 1200 ms. There is no upper limit, as a busy machine
// may take longer.
TEST(FlashWindowTiming, TakesAtLeastSixTimes200Milliseconds) {
    ensureApplication();
    TfrmFlash flash;
    QElapsedTimer clock;
    clock.start();
    flash.flash();
    const qint64 elapsed = clock.elapsed();
    std::printf("flash took %lld ms\n", static_cast<long long>(elapsed));
    EXPECT_GE(elapsed, 1200);
    EXPECT_FALSE(flash.isVisible());
}

} // namespace
} // namespace tovin::testing
