#pragma once

#include "ScreenSaverInhibition.h"

#include <QDBusConnection>
#include <QObject>

#include <memory>
#include <string>

namespace tovin {

// On Wayland the compositor decides when the screen goes blank. A desktop that keeps the
// org.freedesktop.ScreenSaver service there (KDE Plasma, for one) is asked through it, as on X; one
// that does not (GNOME, and most other compositors) through the desktop portal's Inhibit
// (org.freedesktop.portal.Inhibit), which hands the request on to the desktop. Which of the two is
// settled at the first inhibition, by whether the service has an owner on the session bus. Like
// the others, the calls never wait for the bus, and without it nothing happens.
class ScreenSaverOrPortal : public QObject, public ScreenSaverBus {
    Q_OBJECT
public:
    explicit ScreenSaverOrPortal(QDBusConnection sessionBus, QObject* parent = nullptr);
    ~ScreenSaverOrPortal() override;

    void inhibit(const std::string& application, const std::string& reason) override;
    void uninhibit() override;

private:
    QDBusConnection m_connection;
    std::unique_ptr<ScreenSaverBus> m_chosen; // none until the bus has answered
    bool m_asking = false;
    bool m_wanted = false;
    std::string m_application, m_reason;
};

} // namespace tovin
