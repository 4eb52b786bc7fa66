// The session kept from idling and sleeping while a tone plays: logind's Inhibit on the system bus
// and the desktop portal's in a sandbox, each against a private bus with a test service on it.
#include "DBusScreenSaver.h"
#include "DBusSleepInhibitor.h"
#include "PrivateSessionBus.h"
#include "ScreenSaverInhibition.h"
#include "ShellTestSupport.h"
#include "SleepServices.h"

#include <QElapsedTimer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace tovin::testing {
namespace {

// Runs the sleep inhibitors against test services in the same process, joined by a private bus.
// Most tests let ScreenSaverInhibition turn two conditions, option checked and output active, into
// inhibit and uninhibit calls; the others make those calls directly to control their timing.
// Answers arrive through the event loop, so results are awaited with settle. On the service side,
// held shows what is in force now, while logind's inhibitions list and the portal's inhibitCalls
// only grow and so count the requests made.
const std::string kName = "Tovin Generator";
const std::string kReason = "Ton wird abgespielt";

// Succeeds as soon as the condition holds, so it can't show that a state lasts. A condition that
// is already true before the calls arrive needs a request count beside it.
bool settle(const std::function<bool()>& done) {
    return waitFor(done, 5000);
}

// Runs first, before anything in this program has made the process's default connections: the
// default choice, with both standard buses pointed at one private bus carrying every service.
TEST(DesktopInhibitors, TheDefaultsHoldTheScreenSaverAndLogindOutsideASandbox) {
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    // Both variables stay set after this test; the later tests hand their inhibitors an explicit
    // connection instead of relying on the defaults.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    ensureApplication();
    ScreenSaverService screenSaver(bus.connect(QStringLiteral("screensaver")));
    LogindService logind(bus.connect(QStringLiteral("logind")));
    PortalService portal(bus.connect(QStringLiteral("portal")));
    ASSERT_TRUE(screenSaver.registerOnBus() && logind.registerOnBus() && portal.registerOnBus());

    EXPECT_FALSE(runningSandboxed(QStringLiteral("/nonexistent/.flatpak-info")));
    QTemporaryFile marker;
    // The file gets its name and exists on disk only once opened. Nothing is written to it, so its
    // presence alone must mean a sandbox.
    ASSERT_TRUE(marker.open());
    EXPECT_TRUE(runningSandboxed(marker.fileName()));

    {
        auto inhibitors = makeDesktopInhibitors();
        // Takes a plain pointer, so the inhibitors are declared first and outlive it when the
        // block ends.
        ScreenSaverInhibition inhibition(inhibitors.get(), kName, kReason);
        inhibition.setOptionChecked(true);
        inhibition.setOutputActive(true);
        ASSERT_TRUE(settle([&] { return screenSaver.held.size() == 1 && logind.held().size() == 1; }));
        EXPECT_EQ(portal.inhibitCalls, 0) << "/.flatpak-info exists here?";
        inhibition.setOutputActive(false);
        ASSERT_TRUE(settle([&] { return screenSaver.held.empty() && logind.held().empty(); }));
    }

    // In a sandbox: the portal on the session bus instead of logind.
    auto sandboxed = makeSleepInhibitor(true);
    sandboxed->inhibit(kName, kReason);
    ASSERT_TRUE(settle([&] { return portal.held.size() == 1; }));
    sandboxed->uninhibit();
    ASSERT_TRUE(settle([&] { return portal.held.empty(); }));
    // Still the one request from the block above: entries are never removed, so a sandboxed call
    // that also went to logind would make it 2.
    EXPECT_EQ(logind.inhibitions.size(), 1u);
}

// Puts both services and one client on a bus of their own. Each test gets a new fixture, so the
// request counts start at 0.
class SleepBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(logind.registerOnBus());
        ASSERT_TRUE(portal.registerOnBus());
        ASSERT_TRUE(client.isConnected());
    }

    // Declared first because the members below connect through it while they are being
    // constructed; it is also destroyed last.
    PrivateSessionBus bus;
    LogindService logind{bus.connect(QStringLiteral("logind"))};
    PortalService portal{bus.connect(QStringLiteral("portal"))};
    // A connection apart from the services', so its unique name can be compared with the caller
    // they record.
    QDBusConnection client = bus.connect(QStringLiteral("generator"));
};

TEST_F(SleepBusTest, LogindHoldsADescriptorWhilePlayingAndItIsClosedAtStop) {
    LogindSleepInhibitor sleep(client);
    ScreenSaverInhibition inhibition(&sleep, kName, kReason);
    inhibition.setOptionChecked(true);
    inhibition.setOutputActive(true);
    ASSERT_TRUE(settle([&] { return logind.held().size() == 1; }));
    // Copied, because held() returns a temporary list that is gone after this statement.
    const auto held = logind.held().front();
    EXPECT_EQ(held.what, QStringLiteral("idle:sleep"));
    EXPECT_EQ(held.mode, QStringLiteral("block"));
    EXPECT_EQ(held.who, QStringLiteral("Tovin Generator"));
    EXPECT_EQ(held.why, QStringLiteral("Ton wird abgespielt"));
    EXPECT_EQ(held.caller, client.baseService());

    inhibition.setOutputActive(false); // stop
    ASSERT_TRUE(settle([&] { return logind.held().empty(); }));
    inhibition.setOutputActive(true);
    ASSERT_TRUE(settle([&] { return logind.held().size() == 1; }));
    inhibition.setOptionChecked(false); // unchecked while playing
    ASSERT_TRUE(settle([&] { return logind.held().empty(); }));
    inhibition.setOptionChecked(true);
    ASSERT_TRUE(settle([&] { return logind.held().size() == 1; }));
    // One request for each start: the first tone, the restart, and the option checked again while
    // playing. Released ones still count.
    EXPECT_EQ(logind.inhibitions.size(), 3u);
}

TEST_F(SleepBusTest, PortalHoldsARequestWhilePlayingAndClosesItAtStop) {
    PortalSleepInhibitor sleep(client);
    ScreenSaverInhibition inhibition(&sleep, kName, kReason);
    inhibition.setOptionChecked(true);
    inhibition.setOutputActive(true);
    ASSERT_TRUE(settle([&] { return portal.held.size() == 1; }));
    // A reference into the map, valid only until Close erases the entry, so it is not used after
    // the stop below.
    const auto& held = portal.held.begin()->second;
    EXPECT_EQ(held.flags, 4u | 8u); // suspend and idle
    EXPECT_EQ(held.reason, QStringLiteral("Ton wird abgespielt"));
    EXPECT_EQ(held.window, QString());
    EXPECT_EQ(held.caller, client.baseService());
    inhibition.setOutputActive(false);
    ASSERT_TRUE(settle([&] { return portal.held.empty(); }));
    inhibition.setOutputActive(true);
    ASSERT_TRUE(settle([&] { return portal.held.size() == 1; }));
    inhibition.setOutputActive(false);
    ASSERT_TRUE(settle([&] { return portal.held.empty(); }));
    // The two tones get the request paths r1 and r2, so the second stop has to close the path from
    // the second answer; closing r1 again would leave r2 held.
    EXPECT_EQ(portal.inhibitCalls, 2);
}

TEST_F(SleepBusTest, ReleasedWhileTheAnswerIsOnItsWay) {
    LogindSleepInhibitor viaLogind(client);
    PortalSleepInhibitor viaPortal(client);
    const std::initializer_list<ScreenSaverBus*> both{&viaLogind, &viaPortal};
    // Start and stop before the service has answered: the late descriptor is closed, the late
    // request closed.
    for (ScreenSaverBus* sleep : both) {
        sleep->inhibit(kName, kReason);
        sleep->uninhibit();
    }
    // The counts prove that both requests reached their services. Without them the condition would
    // be true at once, before anything had arrived.
    ASSERT_TRUE(settle([&] {
        return logind.inhibitions.size() == 1 && logind.held().empty() && portal.inhibitCalls == 1 &&
               portal.held.empty();
    }));
    // And started again before the answer: one inhibition, not two.
    for (ScreenSaverBus* sleep : both) {
        sleep->inhibit(kName, kReason);
        sleep->uninhibit();
        sleep->inhibit(kName, kReason);
    }
    // Each count rises from 1 to 2, so the last inhibit must take over the request already under
    // way; a request of its own would make it 3.
    ASSERT_TRUE(settle([&] {
        return logind.inhibitions.size() == 2 && logind.held().size() == 1 && portal.inhibitCalls == 2 &&
               portal.held.size() == 1;
    }));
    for (ScreenSaverBus* sleep : both)
        sleep->uninhibit();
    ASSERT_TRUE(settle([&] { return logind.held().empty() && portal.held.empty(); }));
}

TEST_F(SleepBusTest, EndingTheProgramReleases) {
    {
        LogindSleepInhibitor viaLogind(client);
        PortalSleepInhibitor viaPortal(client);
        viaLogind.inhibit(kName, kReason);
        viaPortal.inhibit(kName, kReason);
        // Makes sure both services hold something before the block ends, so the checks below see a
        // real release.
        ASSERT_TRUE(settle([&] { return logind.held().size() == 1 && portal.held.size() == 1; }));
    }
    // No uninhibit was called and the client connection is still open, so the release comes from
    // the inhibitors' destructors and not from a lost connection.
    EXPECT_TRUE(settle([&] { return logind.held().empty(); }));
    EXPECT_TRUE(settle([&] { return portal.held.empty(); }));
}

// A desktop that answers Inhibit only after the 2 s the program waits for an answer: a tone that
// stops meanwhile must not leave its inhibition behind for as long as the program runs, whether
// it stopped before the answer or the answer comes while the next tone plays. The three services
// at once, each with its own inhibitor.
TEST_F(SleepBusTest, ALateAnswerIsReleasedAtOnceWhenTheToneHasStopped) {
    ScreenSaverService screenSaver{bus.connect(QStringLiteral("screensaver"))};
    ASSERT_TRUE(screenSaver.registerOnBus());
    const int late = 2500;
    screenSaver.answering.ms = late;
    logind.answering.ms = late;
    portal.answering.ms = late;
    DBusScreenSaver viaScreenSaver(client);
    LogindSleepInhibitor viaLogind(client);
    PortalSleepInhibitor viaPortal(client);
    struct Service {
        const char* name;
        std::function<std::size_t()> held;
        Answering& answering;
        std::unique_ptr<ScreenSaverInhibition> inhibition;
    };
    Service services[] = {
        {"screen saver", [&] { return screenSaver.held.size(); }, screenSaver.answering,
         std::make_unique<ScreenSaverInhibition>(&viaScreenSaver, kName, kReason)},
        {"logind", [&] { return logind.held().size(); }, logind.answering,
         std::make_unique<ScreenSaverInhibition>(&viaLogind, kName, kReason)},
        {"portal", [&] { return portal.held.size(); }, portal.answering,
         std::make_unique<ScreenSaverInhibition>(&viaPortal, kName, kReason)},
    };
    const auto tone = [&](bool playing) {
        for (Service& s : services)
            s.inhibition->setOutputActive(playing);
    };
    const auto answered = [&](int count) {
        return waitFor(
            [&] {
                for (const Service& s : services)
                    if (s.answering.sent < count)
                        return false;
                return true;
            },
            10000);
    };
    const auto expectHeld = [&](std::size_t count, const char* when) {
        for (const Service& s : services)
            EXPECT_TRUE(settle([&] { return s.held() == count; }))
                << s.name << ", " << when << ": " << s.held();
    };
    for (Service& s : services)
        s.inhibition->setOptionChecked(true);

    // A short tone: it has stopped long before the answer.
    tone(true);
    waitFor([] { return false; }, 300);
    tone(false);
    ASSERT_TRUE(answered(1));
    expectHeld(0, "a tone that stopped before the answer");

    // A script of four short tones, each stopped before its answer.
    for (int i = 0; i < 4; ++i) {
        tone(true);
        waitFor([] { return false; }, 400);
        tone(false);
        waitFor([] { return false; }, 100);
    }
    waitFor([] { return false; }, late + 500);
    expectHeld(0, "four short tones");

    // A late answer that comes while the next tone plays holds for it, and the stop releases it.
    tone(true);
    waitFor([] { return false; }, 300);
    tone(false);
    tone(true);
    int sent[3];
    for (int i = 0; i < 3; ++i)
        sent[i] = services[i].answering.sent;
    ASSERT_TRUE(waitFor(
        [&] {
            for (int i = 0; i < 3; ++i)
                if (services[i].answering.sent == sent[i])
                    return false;
            return true;
        },
        10000));
    expectHeld(1, "the answer during the next tone");
    tone(false);
    expectHeld(0, "after that tone");
    EXPECT_EQ(screenSaver.unknownCookies, 0);
}

// A desktop that never answers: the program still ends promptly (it waits for a missing answer no
// longer than 2 s after it asked), and what it asked for goes with its connection.
TEST_F(SleepBusTest, AServiceThatNeverAnswersHoldsNothingUp) {
    ScreenSaverService screenSaver{bus.connect(QStringLiteral("screensaver"))};
    ASSERT_TRUE(screenSaver.registerOnBus());
    screenSaver.answering.ms = -1;
    logind.answering.ms = -1;
    portal.answering.ms = -1;
    QElapsedTimer ending;
    {
        DBusScreenSaver viaScreenSaver(client);
        LogindSleepInhibitor viaLogind(client);
        PortalSleepInhibitor viaPortal(client);
        for (ScreenSaverBus* inhibitor :
             std::initializer_list<ScreenSaverBus*>{&viaScreenSaver, &viaLogind, &viaPortal}) {
            inhibitor->inhibit(kName, kReason);
            inhibitor->uninhibit();
            inhibitor->inhibit(kName, kReason);
        }
        ASSERT_TRUE(settle([&] {
            return screenSaver.inhibitCalls == 1 && logind.inhibitions.size() == 1 &&
                   portal.inhibitCalls == 1;
        }));
        waitFor([] { return false; }, 2500);
        ending.start();
    }
    EXPECT_LT(ending.elapsed(), 1500) << "ms to end";
}

TEST(SleepWithoutService, NothingHappensAndNothingIsShown) {
    ensureApplication();
    ModalWatcher watcher;
    // Connecting to a missing socket still yields a connection object, only an unconnected one,
    // and the inhibitors must cope with it.
    QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nobus"));
    EXPECT_FALSE(none.isConnected());
    {
        LogindSleepInhibitor viaLogind(none);
        PortalSleepInhibitor viaPortal(none);
        for (ScreenSaverBus* sleep : std::initializer_list<ScreenSaverBus*>{&viaLogind, &viaPortal}) {
            sleep->inhibit(kName, kReason);
            sleep->uninhibit();
            // Ends on inhibit, so the destructors run with a wish that was never met.
            sleep->inhibit(kName, kReason);
        }
    }
    // Comes after the block, so the inhibitors are gone before the name is given up.
    QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));

    // A bus without either service: the error answers are dropped, and a service that comes later
    // is used for the next tone.
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection client = bus.connect(QStringLiteral("client"));
    LogindSleepInhibitor sleep(client);
    ScreenSaverInhibition inhibition(&sleep, kName, kReason);
    inhibition.setOptionChecked(true);
    inhibition.setOutputActive(true);
    // The condition never holds, so this just lets time pass for the error answer to arrive while
    // the output is still active.
    waitFor([] { return false; }, 300);
    inhibition.setOutputActive(false);
    LogindService logind(bus.connect(QStringLiteral("logind")));
    ASSERT_TRUE(logind.registerOnBus());
    // The stop above makes this a fresh start, which sends a new request now that the service is
    // there.
    inhibition.setOutputActive(true);
    EXPECT_TRUE(settle([&] { return logind.held().size() == 1; }));
    inhibition.setOutputActive(false);
    EXPECT_TRUE(settle([&] { return logind.held().empty(); }));
    // Covers the whole test, both the dead connection and the bus that had no service at first.
    EXPECT_TRUE(watcher.seen().empty());
}

} // namespace
} // namespace tovin::testing
