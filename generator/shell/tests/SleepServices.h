#pragma once

#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tovin::testing {

// logind's manager, as far as inhibitions go: Inhibit hands out the writing end of a pipe and keeps
// the reading end, so an inhibition is held exactly as long as some process keeps that end open,
// as logind sees it.
class LogindService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    struct Inhibition {
        QString what, who, why, mode, caller;
        int readEnd = -1;
    };

    explicit LogindService(QDBusConnection connection) : m_connection(std::move(connection)) {}
    ~LogindService() override {
        for (const Inhibition& i : inhibitions)
            ::close(i.readEnd);
    }

    bool registerOnBus() {
        return m_connection.registerObject(QStringLiteral("/org/freedesktop/login1"), this,
                                           QDBusConnection::ExportAllSlots) &&
               m_connection.registerService(QStringLiteral("org.freedesktop.login1"));
    }

    // The inhibitions whose descriptor is still open somewhere.
    std::vector<Inhibition> held() const {
        std::vector<Inhibition> open;
        for (const Inhibition& i : inhibitions) {
            pollfd p{i.readEnd, POLLIN, 0};
            if (::poll(&p, 1, 0) == 0) // no hang-up yet
                open.push_back(i);
        }
        return open;
    }

    std::vector<Inhibition> inhibitions;
    Answering answering;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("no pipe"));
            return {};
        }
        inhibitions.push_back({what, who, why, mode, message().service(), ends[0]});
        QDBusUnixFileDescriptor handed(ends[1]); // a copy: ours is closed at once
        ::close(ends[1]);
        answering.answer(*this, this, QVariant::fromValue(handed));
        return handed;
    }

private:
    QDBusConnection m_connection;
};

// One request object of the portal: Close ends what it stands for.
class PortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    explicit PortalRequest(std::function<void()> onClose) : m_onClose(std::move(onClose)) {}
public slots:
    void Close() { m_onClose(); }

private:
    std::function<void()> m_onClose;
};

// The desktop portal's Inhibit: each inhibition is a request object on the bus until its Close.
class PortalService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    struct Inhibition {
        QString window, reason, caller;
        uint flags = 0;
    };

    explicit PortalService(QDBusConnection connection) : m_connection(std::move(connection)) {}

    bool registerOnBus() {
        return m_connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                           QDBusConnection::ExportAllSlots) &&
               m_connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    std::map<QString, Inhibition> held; // by request path
    int inhibitCalls = 0;
    Answering answering;

public slots:
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
        ++inhibitCalls;
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/r%1").arg(inhibitCalls);
        auto request = std::make_unique<PortalRequest>([this, path] {
            held.erase(path);
            m_connection.unregisterObject(path);
        });
        m_connection.registerObject(path, request.get(), QDBusConnection::ExportAllSlots);
        m_requests.push_back(std::move(request));
        held[path] = {window, options.value(QStringLiteral("reason")).toString(), message().service(), flags};
        answering.answer(*this, this, QVariant::fromValue(QDBusObjectPath(path)));
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_connection;
    std::vector<std::unique_ptr<PortalRequest>> m_requests;
};

} // namespace tovin::testing
