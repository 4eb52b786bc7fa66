// The screen saver held off on Wayland: the desktop's org.freedesktop.ScreenSaver where it has one,
// the desktop portal's Inhibit where it has none, against a private bus with test services on it.
#include "ScreenSaverOrPortal.h"
#include "PrivateSessionBus.h"
#include "ScreenSaverInhibition.h"
#include "ShellTestSupport.h"
#include "SleepServices.h"

#include <gtest/gtest.h>

namespace tovin::testing {
namespace {

const std::string kName = "Tovin Generator";
const std::string kReason = "Ton wird abgespielt";

bool settle(const std::function<bool()>& done) {
    return waitFor(done, 5000);
}

class ScreenSaverOrPortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(portal.registerOnBus());
    }

    PrivateSessionBus bus;
    PortalService portal{bus.connect(QStringLiteral("portal"))};
    QDBusConnection client = bus.connect(QStringLiteral("generator"));
};

TEST_F(ScreenSaverOrPortalTest, WithoutAScreenSaverServiceThePortalHoldsTheScreenAwake) {
    ScreenSaverOrPortal awake(client);
    ScreenSaverInhibition inhibition(&awake, kName, kReason);
    inhibition.setOptionChecked(true);
    for (int tone = 0; tone < 2; ++tone) {
        inhibition.setOutputActive(true);
        ASSERT_TRUE(settle([&] { return portal.held.size() == 1; }));
        EXPECT_TRUE(portal.held.begin()->second.flags & 8u) << "idle";
        EXPECT_EQ(portal.held.begin()->second.reason, QString::fromStdString(kReason));
        inhibition.setOutputActive(false);
        ASSERT_TRUE(settle([&] { return portal.held.empty(); }));
    }
    EXPECT_EQ(portal.inhibitCalls, 2);
}

TEST_F(ScreenSaverOrPortalTest, ADesktopsScreenSaverServiceIsAskedAndThePortalIsNot) {
    ScreenSaverService screenSaver(bus.connect(QStringLiteral("screensaver")));
    ASSERT_TRUE(screenSaver.registerOnBus());
    ScreenSaverOrPortal awake(client);
    ScreenSaverInhibition inhibition(&awake, kName, kReason);
    inhibition.setOptionChecked(true);
    inhibition.setOutputActive(true);
    ASSERT_TRUE(settle([&] { return screenSaver.held.size() == 1; }));
    EXPECT_EQ(screenSaver.held.begin()->second.application, QString::fromStdString(kName));
    inhibition.setOutputActive(false);
    ASSERT_TRUE(settle([&] { return screenSaver.held.empty(); }));
    EXPECT_EQ(portal.inhibitCalls, 0);
}

// Stopped while the bus is still answering which service to ask: nothing is held; started again,
// one inhibition; the program ending releases it.
TEST_F(ScreenSaverOrPortalTest, AStopBeforeTheAnswerAndTheEndOfTheProgram) {
    {
        ScreenSaverOrPortal awake(client);
        awake.inhibit(kName, kReason);
        awake.uninhibit();
        waitFor([] { return false; }, 300);
        EXPECT_EQ(portal.inhibitCalls, 0);
        awake.inhibit(kName, kReason);
        awake.uninhibit();
        awake.inhibit(kName, kReason);
        ASSERT_TRUE(settle([&] { return portal.held.size() == 1; }));
        EXPECT_EQ(portal.inhibitCalls, 1);
    }
    EXPECT_TRUE(settle([&] { return portal.held.empty(); }));
}

} // namespace
} // namespace tovin::testing
