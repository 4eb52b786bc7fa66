#pragma once

#include <QWidget>

#include <functional>

namespace tovin {

// The finish flash: a borderless window that covers the screen black and white three times (on
// Wayland a full-screen window, as the compositor places windows itself).
// It has no controls; it is created at start-up and kept hidden between flashes.
class TfrmFlash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFlash(QWidget* parent = nullptr);

    // One flash (btnFlashClick): returns when it is over, about 1.2 s later. Messages are processed
    // between the steps, so the output keeps being fed.
    void flash();

    // Where the time goes and which area counts as the screen; tests replace them.
    std::function<void(int milliseconds)> wait;
    std::function<QRect()> screenGeometry;

    void setColour(const QColor& colour);
    QColor colour() const;
};

} // namespace tovin
