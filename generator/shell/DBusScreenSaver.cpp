#include "DBusScreenSaver.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QThread>

namespace tovin {

namespace {
const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");
} // namespace

bool answeredAtEnd(const QDBusPendingCall& call, qint64 askedMs) {
    // The bus's own thread takes the answer: no event loop of this thread is needed for it.
    QElapsedTimer waited;
    waited.start();
    while (!call.isFinished() && askedMs + waited.elapsed() < kInhibitAnswerWaitAtEndMs)
        QThread::msleep(5);
    return call.isFinished();
}

DBusScreenSaver::DBusScreenSaver(QDBusConnection connection, QObject* parent)
    : QObject(parent), m_connection(std::move(connection)) {}

DBusScreenSaver::~DBusScreenSaver() {
    // The service also drops our inhibitions when the connection goes; this is the polite way.
    if (m_hasCookie)
        release(m_cookie);
    // A cookie still on its way would otherwise stay held for as long as the connection lives.
    if (m_pending && answeredAtEnd(m_pendingCall, m_asked.elapsed())) {
        const QDBusPendingReply<uint> reply = m_pendingCall;
        if (!reply.isError())
            release(reply.value());
    }
}

void DBusScreenSaver::inhibit(const std::string& application, const std::string& reason) {
    m_wanted = true;
    if (m_pending || m_hasCookie || !m_connection.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Inhibit"));
    call << QString::fromStdString(application) << QString::fromStdString(reason);
    m_pending = true;
    m_pendingCall = m_connection.asyncCall(call, kInhibitCallTimeout);
    m_asked.start();
    auto* watcher = new QDBusPendingCallWatcher(m_pendingCall, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_pending = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            return; // no service: the screen saver simply is not held off
        if (m_wanted) {
            m_cookie = reply.value();
            m_hasCookie = true;
        } else {
            // Released while the request was on its way, however long that took.
            release(reply.value());
        }
    });
}

void DBusScreenSaver::uninhibit() {
    m_wanted = false;
    if (!m_hasCookie)
        return;
    m_hasCookie = false;
    release(m_cookie);
}

void DBusScreenSaver::release(std::uint32_t cookie) {
    if (!m_connection.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("UnInhibit"));
    call << static_cast<uint>(cookie);
    m_connection.send(call);
}

} // namespace tovin
