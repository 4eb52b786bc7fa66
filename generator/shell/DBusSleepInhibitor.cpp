#include "DBusSleepInhibitor.h"

#include "DBusScreenSaver.h"
#include "ScreenSaverOrPortal.h"
#include "WindowFrame.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QVariantMap>

namespace tovin {

namespace {
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");

// What is kept from: the screen going blank for idleness, and suspend (logind's "idle:sleep"; the
// portal's flags 4 = suspend, 8 = idle).
constexpr uint PortalSuspendAndIdle = 4 | 8;
} // namespace

LogindSleepInhibitor::LogindSleepInhibitor(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), m_connection(std::move(systemBus)) {}

void LogindSleepInhibitor::inhibit(const std::string& application, const std::string& reason) {
    m_wanted = true;
    if (m_pending || m_held.isValid() || !m_connection.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle:sleep") << QString::fromStdString(application)
         << QString::fromStdString(reason) << QStringLiteral("block");
    m_pending = true;
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call, kInhibitCallTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_pending = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        // No logind, or it refused: the machine simply may sleep. Released while on its way: the
        // descriptor is dropped with the reply, which closes it.
        if (!reply.isError() && m_wanted)
            m_held = reply.value();
    });
}

void LogindSleepInhibitor::uninhibit() {
    m_wanted = false;
    m_held = QDBusUnixFileDescriptor(); // closing the descriptor ends the inhibition
}

PortalSleepInhibitor::PortalSleepInhibitor(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), m_connection(std::move(sessionBus)) {}

PortalSleepInhibitor::~PortalSleepInhibitor() {
    // The portal also drops a request whose caller has gone; this is the polite way.
    if (!m_held.path().isEmpty())
        close(m_held);
    // A request still on its way would otherwise stay open for as long as the connection lives.
    if (m_pending && answeredAtEnd(m_pendingCall, m_asked.elapsed())) {
        const QDBusPendingReply<QDBusObjectPath> reply = m_pendingCall;
        if (!reply.isError())
            close(reply.value());
    }
}

void PortalSleepInhibitor::inhibit(const std::string&, const std::string& reason) {
    m_wanted = true;
    if (m_pending || !m_held.path().isEmpty() || !m_connection.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalService, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    // No parent window: the tone, not a window, is what keeps the session awake. The portal knows
    // the application from the sandbox.
    call << QString() << PortalSuspendAndIdle
         << QVariantMap{{QStringLiteral("reason"), QString::fromStdString(reason)}};
    m_pending = true;
    m_pendingCall = m_connection.asyncCall(call, kInhibitCallTimeout);
    m_asked.start();
    auto* watcher = new QDBusPendingCallWatcher(m_pendingCall, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_pending = false;
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError())
            return;
        if (m_wanted)
            m_held = reply.value();
        else
            close(reply.value()); // released while the request was on its way
    });
}

void PortalSleepInhibitor::uninhibit() {
    m_wanted = false;
    if (m_held.path().isEmpty())
        return;
    close(m_held);
    m_held = QDBusObjectPath();
}

void PortalSleepInhibitor::close(const QDBusObjectPath& request) {
    if (!m_connection.isConnected())
        return;
    m_connection.send(QDBusMessage::createMethodCall(PortalService, request.path(),
                                                     QStringLiteral("org.freedesktop.portal.Request"),
                                                     QStringLiteral("Close")));
}

bool runningSandboxed(const QString& marker) {
    return QFile::exists(marker);
}

std::unique_ptr<ScreenSaverBus> makeSleepInhibitor(bool sandboxed) {
    if (sandboxed)
        return std::make_unique<PortalSleepInhibitor>(QDBusConnection::sessionBus());
    return std::make_unique<LogindSleepInhibitor>(QDBusConnection::systemBus());
}

std::unique_ptr<ScreenSaverBus> makeDesktopInhibitors() {
    auto group = std::make_unique<ScreenSaverBusGroup>();
    if (runningOnWayland())
        group->add(std::make_unique<ScreenSaverOrPortal>(QDBusConnection::sessionBus()));
    else
        group->add(std::make_unique<DBusScreenSaver>(QDBusConnection::sessionBus()));
    group->add(makeSleepInhibitor(runningSandboxed()));
    return group;
}

} // namespace tovin
