#pragma once

#include "ScreenSaverInhibition.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

namespace tovin {

// Keeps the session from going idle or to sleep while a tone plays. Like DBusScreenSaver, the
// calls never wait for the bus, and without the bus or the service nothing happens.
//
// logind (org.freedesktop.login1 on the system bus) answers Inhibit with a file descriptor: the
// inhibition lasts until it is closed, so releasing is closing it.
class LogindSleepInhibitor : public QObject, public ScreenSaverBus {
    Q_OBJECT
public:
    explicit LogindSleepInhibitor(QDBusConnection systemBus, QObject* parent = nullptr);

    void inhibit(const std::string& application, const std::string& reason) override;
    void uninhibit() override;

private:
    QDBusConnection m_connection;
    bool m_wanted = false;
    bool m_pending = false;
    QDBusUnixFileDescriptor m_held; // invalid: nothing held
};

// In a sandbox (Flatpak) the desktop portal (org.freedesktop.portal.Inhibit on the session bus)
// stands in for logind; its answer is a request object whose Close releases.
class PortalSleepInhibitor : public QObject, public ScreenSaverBus {
    Q_OBJECT
public:
    explicit PortalSleepInhibitor(QDBusConnection sessionBus, QObject* parent = nullptr);
    ~PortalSleepInhibitor() override;

    void inhibit(const std::string& application, const std::string& reason) override;
    void uninhibit() override;

private:
    void close(const QDBusObjectPath& request);

    QDBusConnection m_connection;
    bool m_wanted = false;
    bool m_pending = false;
    QDBusPendingCall m_pendingCall = QDBusPendingCall::fromError(QDBusError());
    QElapsedTimer m_asked;  // since the pending call went out
    QDBusObjectPath m_held; // empty: nothing held
};

// Whether the program runs in a Flatpak sandbox (which puts `marker` at the root of its view).
bool runningSandboxed(const QString& marker = QStringLiteral("/.flatpak-info"));

// The sleep inhibition that fits where the program runs: the portal in a sandbox, logind outside.
std::unique_ptr<ScreenSaverBus> makeSleepInhibitor(bool sandboxed);

// What the generator holds while a tone plays with "Wenn eingeschaltet Bildschirmschoner
// deaktivieren" checked: the screen saver's service (on Wayland the portal where the desktop has no
// such service, ScreenSaverOrPortal.h) and the sleep inhibition.
std::unique_ptr<ScreenSaverBus> makeDesktopInhibitors();

} // namespace tovin
