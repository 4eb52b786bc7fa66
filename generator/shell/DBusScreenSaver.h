#pragma once

#include "ScreenSaverInhibition.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <limits>

namespace tovin {

// An Inhibit call (of the screen saver, logind or the portal) is never given up on: however late
// its answer comes, it is taken, held when a tone plays by then and released at once otherwise, so
// that a slow desktop is left holding nothing that nobody releases. Never waiting for it, the
// program never depends on it either; only at the end does it wait for an answer still on its
// way, until it has been waited for this long since it was asked (a desktop that takes longer is
// hung, and what it holds goes with the program's connection).
inline constexpr int kInhibitCallTimeout = std::numeric_limits<int>::max(); // none
inline constexpr int kInhibitAnswerWaitAtEndMs = 2000;

// At the end: waits for the answer to `call`, asked `askedMs` ago, until kInhibitAnswerWaitAtEndMs
// have passed since; true when it has come.
bool answeredAtEnd(const QDBusPendingCall& call, qint64 askedMs);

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
    QElapsedTimer m_asked; // since the pending call went out
    bool m_hasCookie = false;
    std::uint32_t m_cookie = 0;
};

} // namespace tovin
