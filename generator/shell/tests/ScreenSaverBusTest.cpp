// The screen-saver inhibition against a real session bus with a screen-saver service on it.
#include "DBusScreenSaver.h"
#include "PrivateSessionBus.h"
#include "ScreenSaverInhibition.h"
#include "ShellTestSupport.h"

#include <QDBusPendingCall>

#include <gtest/gtest.h>

namespace tovin::testing {
namespace {

// Checks that the desktop's screen saver is held while a tone plays with the option checked, and
// let go on stop, on unchecking and when the objects are destroyed. Each fixture test has a
// private bus with two connections: one for the service that records what is held, one for the
// DBusScreenSaver under test. Calls and answers travel asynchronously, so a result has to be
// awaited with settle() before it is read. The last test does without the fixture, because it
// needs a bus on which the service is still absent.
class ScreenSaverBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs an application object to deliver D-Bus messages, so this comes before the first
        // connection.
        ensureApplication();
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        serviceConnection = bus.connect(QStringLiteral("screensaver"));
        ASSERT_TRUE(serviceConnection.isConnected());
        service = std::make_unique<ScreenSaverService>(serviceConnection);
        ASSERT_TRUE(service->registerOnBus());
        // The client has a connection of its own, so that its unique bus name can be told from
        // that of the service.
        client = bus.connect(QStringLiteral("generator"));
        ASSERT_TRUE(client.isConnected());
    }

    // Lets the calls travel; the bus answers within milliseconds.
    bool settle(const std::function<bool()>& done) { return waitFor(done, 5000); }

    // Declared first and so destroyed last: the service and both connections go while the bus is
    // still there.
    PrivateSessionBus bus;
    // QDBusConnection has no default constructor, so the members are built with a name and get
    // their real connections in SetUp.
    QDBusConnection serviceConnection{QString()};
    QDBusConnection client{QString()};
    std::unique_ptr<ScreenSaverService> service;
};

TEST_F(ScreenSaverBusTest, HeldWhilePlayingWithTheOptionOn) {
    DBusScreenSaver dbus(client);
    ScreenSaverInhibition inhibition(&dbus, "tovinator", "Ton wird abgespielt");
    inhibition.setOptionChecked(true);
    inhibition.setOutputActive(true);
    // The wait also guards the next line: begin() of an empty container must not be dereferenced,
    // and the ASSERT ends the test before that.
    ASSERT_TRUE(settle([&] { return service->held.size() == 1; }));
    const auto& held = service->held.begin()->second;
    EXPECT_EQ(held.application, QStringLiteral("tovinator"));
    EXPECT_EQ(held.reason, QStringLiteral("Ton wird abgespielt"));
    EXPECT_EQ(held.caller, client.baseService());

    // Stop: released.
    inhibition.setOutputActive(false);
    ASSERT_TRUE(settle([&] { return service->held.empty(); }));

    // Next tone, then the option unchecked while it plays: released.
    inhibition.setOutputActive(true);
    ASSERT_TRUE(settle([&] { return service->held.size() == 1; }));
    inhibition.setOptionChecked(false);
    ASSERT_TRUE(settle([&] { return service->held.empty(); }));
    // Two tones, two calls. Unchecking the option during the second tone releases it and must not
    // ask again.
    EXPECT_EQ(service->inhibitCalls, 2);
    EXPECT_EQ(service->unknownCookies, 0);
}

TEST_F(ScreenSaverBusTest, NeverHeldWithTheOptionOff) {
    DBusScreenSaver dbus(client);
    ScreenSaverInhibition inhibition(&dbus, "tovinator", "Ton wird abgespielt");
    inhibition.setOutputActive(true);
    inhibition.setOutputActive(false);
    inhibition.setOutputActive(true);
    // A round trip to the service proves that nothing was sent before it.
    QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // That nothing happens cannot be waited for. D-Bus keeps the order of messages between two
    // connections, so an Inhibit sent by the lines above would reach the service ahead of this
    // Ping.
    QDBusPendingCall pending = client.asyncCall(ping);
    ASSERT_TRUE(settle([&] { return pending.isFinished(); }));
    EXPECT_EQ(service->inhibitCalls, 0);
    EXPECT_TRUE(service->held.empty());
}

TEST_F(ScreenSaverBusTest, ReleasedWhileTheCookieIsOnItsWay) {
    DBusScreenSaver dbus(client);
    // Start and stop before the service has answered: the late cookie is given back.
    dbus.inhibit("tovinator", "Ton wird abgespielt");
    // No event loop runs between the two calls, so the cookie needed for the release cannot have
    // arrived yet.
    dbus.uninhibit();
    // Both halves are needed: held is empty before the first call arrives too, and on its own it
    // would end the wait at once.
    ASSERT_TRUE(settle([&] { return service->inhibitCalls == 1 && service->held.empty(); }));
    // And started again before the answer: one inhibition, not two.
    dbus.inhibit("tovinator", "Ton wird abgespielt");
    dbus.uninhibit();
    dbus.inhibit("tovinator", "Ton wird abgespielt");
    // The count goes from 1 to 2, not 3: the second inhibit() takes over the request that is still
    // on its way instead of sending another.
    ASSERT_TRUE(settle([&] { return service->inhibitCalls == 2 && service->held.size() == 1; }));
    dbus.uninhibit();
    ASSERT_TRUE(settle([&] { return service->held.empty(); }));
    EXPECT_EQ(service->unknownCookies, 0);
}

TEST_F(ScreenSaverBusTest, EndingTheProgramReleases) {
    {
        DBusScreenSaver dbus(client);
        // Holds a pointer to dbus, so it is declared after it and destroyed before it.
        ScreenSaverInhibition inhibition(&dbus, "tovinator", "Ton wird abgespielt");
        inhibition.setOptionChecked(true);
        inhibition.setOutputActive(true);
        ASSERT_TRUE(settle([&] { return service->held.size() == 1; }));
    }
    // Both objects are gone by now; the wait just gives the release time to reach the service.
    ASSERT_TRUE(settle([&] { return service->held.empty(); }));
}

TEST(ScreenSaverWithoutService, NothingBreaksAndALaterServiceIsUsed) {
    ensureApplication();
    // Watches for modal boxes throughout; the last line demands that neither the dead connection
    // nor the missing service showed one.
    ModalWatcher watcher;
    QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nobus"));
    EXPECT_FALSE(none.isConnected());
    {
        DBusScreenSaver dbus(none);
        dbus.inhibit("tovinator", "Ton wird abgespielt");
        dbus.uninhibit();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));

    // A bus without the service: the error answer is dropped, and once a desktop provides the
    // service the next tone is held.
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection client = bus.connect(QStringLiteral("client"));
    DBusScreenSaver dbus(client);
    ScreenSaverInhibition inhibition(&dbus, "tovinator", "Ton wird abgespielt");
    inhibition.setOptionChecked(true);
    inhibition.setOutputActive(true);
    // The condition is never true, so this is a plain wait of 300 ms in which the error answer can
    // come in.
    waitFor([] { return false; }, 300);
    inhibition.setOutputActive(false);

    ScreenSaverService service(bus.connect(QStringLiteral("screensaver")));
    ASSERT_TRUE(service.registerOnBus());
    // The option is still checked, so switching the output on is enough to ask again, this time
    // with a service to answer.
    inhibition.setOutputActive(true);
    EXPECT_TRUE(waitFor([&] { return service.held.size() == 1; }, 5000));
    inhibition.setOutputActive(false);
    EXPECT_TRUE(waitFor([&] { return service.held.empty(); }, 5000));
    EXPECT_TRUE(watcher.seen().empty());
}

} // namespace
} // namespace tovin::testing
