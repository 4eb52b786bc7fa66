#include "TfrmFlash.h"

#include "WindowFrame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWindow>

namespace tovin {

namespace {
constexpr qint64 kExposeWaitMs = 500; // a compositor that never answers delays the flash no longer
} // namespace

TfrmFlash::TfrmFlash(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint) {
    setObjectName(QStringLiteral("frmFlash"));
    setWindowTitle(QStringLiteral("Flash"));
    // Flashing must not take the focus from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    // The colour lives in the palette's Window role, which Qt paints across a child-less window
    // like this when the background is filled automatically.
    setAutoFillBackground(true);
    setColour(Qt::black);
    setGeometry(0, 0, 475, 328);
    wait = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    screenGeometry = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without a primary screen the flash falls back to the creation size.
        return screen ? screen->geometry() : QRect(0, 0, 475, 328);
    };
}

void TfrmFlash::setColour(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

QColor TfrmFlash::colour() const {
    return palette().color(QPalette::Window);
}

void TfrmFlash::flash() {
    const auto processMessages = [] { QCoreApplication::processEvents(); };
    const bool placed = windowPositionsWork();
    if (placed) {
        // The screen as it is now: its size may have changed since start-up.
        show();
        setGeometry(screenGeometry());
        raise();
    } else {
        // A Wayland compositor places windows itself: the window asks to be full-screen, which
        // covers the screen above every other window, the panels too. It can show a colour only
        // once the compositor has given it its size.
        showFullScreen();
        QElapsedTimer clock;
        clock.start();
        while (!(windowHandle() && windowHandle()->isExposed()) && clock.elapsed() < kExposeWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    for (int round = 0; round < 3; ++round) {
        for (const QColor& colour : {QColor(Qt::black), QColor(Qt::white)}) {
            processMessages();
            setColour(colour);
            // On Wayland the toolkit paints a change only at the compositor's next frame call,
            // which the wait below would hold back: painted at once, each colour shows its 200 ms.
            if (!placed)
                repaint();
            processMessages();
            wait(200);
        }
    }
    processMessages();
    hide();
    processMessages();
}

} // namespace tovin
