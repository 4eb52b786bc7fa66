/*
 * Keeps the screen awake through one of two D-Bus services, picked once by asking the bus whether
 * the screen-saver name has an owner. The question is asynchronous, so the latest wish is stored
 * and carried out when the answer arrives; after that, calls go straight to the chosen service.
 */
#include "ScreenSaverOrPortal.h"

#include "DBusScreenSaver.h"
#include "DBusSleepInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tovin {

namespace {
// The bus itself answers this, within milliseconds; a later answer counts as no screen-saver service.
constexpr int AskTimeoutMs = 2000;
} // namespace

ScreenSaverOrPortal::ScreenSaverOrPortal(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), m_connection(std::move(sessionBus)) {}

ScreenSaverOrPortal::~ScreenSaverOrPortal() = default; // the chosen one releases what it holds

void ScreenSaverOrPortal::inhibit(const std::string& application, const std::string& reason) {
    m_wanted = true;
    m_application = application;
    m_reason = reason;
    if (m_chosen) {
        m_chosen->inhibit(application, reason);
        return;
    }
    // One question at a time. Without a connection m_asking stays false, so a later inhibit tries
    // again.
    if (m_asking || !m_connection.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << QStringLiteral("org.freedesktop.ScreenSaver");
    m_asking = true;
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call, AskTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        // The watcher is still emitting its signal here, so it may only be deleted later.
        w->deleteLater();
        m_asking = false;
        const QDBusPendingReply<bool> reply = *w;
        // An error, which a timeout is too, leads to the portal.
        if (!reply.isError() && reply.value())
            m_chosen = std::make_unique<DBusScreenSaver>(m_connection);
        else
            m_chosen = std::make_unique<PortalSleepInhibitor>(m_connection);
        // uninhibit may have come while the question was open; then the choice is kept but nothing
        // is inhibited.
        if (m_wanted)
            m_chosen->inhibit(m_application, m_reason);
    });
}

void ScreenSaverOrPortal::uninhibit() {
    m_wanted = false;
    if (m_chosen)
        m_chosen->uninhibit();
}

} // namespace tovin
