#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace tovin::testing {

// A session bus of the test's own: dbus-daemon started for the test and ended with it.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus() {
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    const QString& address() const { return m_address; }

    // A connection of its own under `name`, as a separate program would have.
    QDBusConnection connect(const QString& name) {
        m_names.push_back(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    std::vector<QString> m_names;
};

// How a test service answers: at once, only after `ms` (a slow desktop), or never (a hung one).
// An inhibition is held from the moment the call arrives, whenever its answer goes out.
struct Answering {
    int ms = 0; // 0: at once; less than 0: never
    int sent = 0;

    // Called inside a slot of `context`: sends `value` as its answer when the delay says so.
    void answer(QDBusContext& context, QObject* owner, const QVariant& value) {
        if (ms == 0) {
            ++sent;
            return; // the slot's own return value is the answer
        }
        context.setDelayedReply(true);
        if (ms < 0)
            return;
        QTimer::singleShot(
            ms, owner,
            [this, connection = context.connection(), reply = context.message().createReply(value)] {
                connection.send(reply);
                ++sent;
            });
    }
};

// A desktop's screen-saver service, as far as inhibitions go: it keeps the inhibitions by cookie
// together with the caller that holds them.
class ScreenSaverService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    struct Inhibition {
        QString application, reason, caller;
    };

    explicit ScreenSaverService(QDBusConnection connection) : m_connection(std::move(connection)) {}

    bool registerOnBus() {
        return m_connection.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this,
                                           QDBusConnection::ExportAllSlots) &&
               m_connection.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }

    std::map<uint, Inhibition> held;
    int inhibitCalls = 0;
    int unknownCookies = 0;
    Answering answering;

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        ++inhibitCalls;
        const uint cookie = m_next++;
        held[cookie] = {application, reason, message().service()};
        answering.answer(*this, this, QVariant::fromValue(cookie));
        return cookie;
    }
    void UnInhibit(uint cookie) {
        if (held.erase(cookie) == 0)
            ++unknownCookies;
    }

private:
    QDBusConnection m_connection;
    uint m_next = 17;
};

} // namespace tovin::testing
