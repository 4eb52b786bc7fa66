#pragma once

#include "ScreenSaverInhibition.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>

#include <cstdint>

namespace tovin {

// Keeps the screen saver off through the desktop's org.freedesktop.ScreenSaver service on the
// session bus. The calls never wait for the bus: the audio is fed on this thread. Without a bus or
// without the service nothing happens and nothing is shown.
class DBusScreenSaver : public QObject, public ScreenSaverBus {
    Q_OBJECT
public:
    explicit DBusScreenSaver(QDBusConnection connection, QObject* parent = nullptr);
    ~DBusScreenSaver() override;

    void inhibit(const std::string& application, const std::string& reason) override;
    void uninhibit() override;

private:
    void release(std::uint32_t cookie);

    QDBusConnection m_connection;
    bool m_wanted = false;  // the last call was inhibit
    bool m_pending = false; // an Inhibit call awaits its cookie
    QDBusPendingCall m_pendingCall = QDBusPendingCall::fromError(QDBusError());
    bool m_hasCookie = false;
    std::uint32_t m_cookie = 0;
};

} // namespace tovin
