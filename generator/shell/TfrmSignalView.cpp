#include "TfrmSignalView.h"

#include "GeneratorCore.h"

#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace tovin {

namespace {
constexpr int kSpectrumCells = 320;
}

TfrmSignalView::TfrmSignalView(GeneratorCore& output, QWidget* parent)
    // A tool window of the main window: the window manager keeps it in front of the main window,
    // also while the main window has the keyboard.
    : QWidget(parent, Qt::Tool), m_output(output), m_signal(1.0), m_analysis(m_signal, kSpectrumCells) {
    setObjectName(QStringLiteral("frmSignalView"));
    setWindowTitle(QStringLiteral("Signalansicht"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // It only shows: the keyboard stays in the main window, where Ctrl+G hides it again.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumSize(480, 320);
    resize(760, 520);
    m_timer.setInterval(kFrameMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

TfrmSignalView::~TfrmSignalView() {
    m_output.setPlaybackTap(nullptr);
}

void TfrmSignalView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_output.setPlaybackTap(&m_signal);
    m_timer.start();
    tick();
}

void TfrmSignalView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
    m_output.setPlaybackTap(nullptr);
    // What was heard before hiding is not what will sound when shown again.
    m_signal.stopped();
}

void TfrmSignalView::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closedByUser();
}

void TfrmSignalView::tick() {
    if (!m_signal.sounding() && m_drawnSilent)
        return;
    m_analysis.update();
    // Only the parts that have moved by a pixel are drawn again: a steady tone's scope and meter
    // mostly stand still. One rectangle around them: drawn within a rectangle the toolkit copies
    // images line by line, within any other region it splits the work over threads of its own,
    // which costs several times as much.
    const QRect changed = m_painter.take(rect(), m_analysis, m_signal.sounding());
    if (!changed.isEmpty())
        update(changed);
}

void TfrmSignalView::paintEvent(QPaintEvent* event) {
    // Resized or exposed before the next picture: the picture for the window as it is now.
    if (m_painter.size() != size())
        m_painter.take(rect(), m_analysis, m_signal.sounding());
    QPainter p(this);
    m_painter.paint(p, event->region());
    m_drawnSilent = !m_signal.sounding();
    ++m_pictures;
}

SignalViewControl::SignalViewControl(QAction* item, QMainWindow* mainWindow, GeneratorCore& output)
    : m_item(item), m_main(mainWindow), m_output(output) {
    // The user's choice; a mark set by code (restored settings) shows nothing by itself.
    connect(m_item, &QAction::triggered, this, [this](bool checked) { follow(checked); });
    m_main->installEventFilter(this);
}

SignalViewControl::~SignalViewControl() {
    // Before the output it listens to goes.
    delete m_view.data();
}

QRect SignalViewControl::placeBeside(const QRect& main, const QSize& size, const QSize& minimum,
                                     const QRect& screen, const QMargins& frame) {
    constexpr int kGap = 8;
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const QSize outer(size.width() + frameWidth, size.height() + frameHeight);
    const auto client = [&](const QRect& outerRect) { return outerRect.marginsRemoved(frame); };
    const auto within = [&](int from, int length, int low, int high) {
        return std::max(low, std::min(from, high - length + 1));
    };
    const int height = std::min(outer.height(), screen.height());
    const int y = within(main.top(), height, screen.top(), screen.bottom());

    // Beside: the side with the more room, as wide as fits there.
    const int rightRoom = screen.right() - (main.right() + kGap);
    const int leftRoom = (main.left() - kGap) - screen.left();
    const int sideRoom = std::max(rightRoom, leftRoom);
    if (sideRoom - frameWidth >= minimum.width()) {
        const int width = std::min(outer.width(), sideRoom);
        const int x = rightRoom >= leftRoom ? main.right() + 1 + kGap : main.left() - kGap - width;
        return client(QRect(x, y, width, height));
    }
    // Below or above, as high as fits there.
    const int belowRoom = screen.bottom() - (main.bottom() + kGap);
    const int aboveRoom = (main.top() - kGap) - screen.top();
    const int width = std::min(outer.width(), screen.width());
    const int x = within(main.left(), width, screen.left(), screen.right());
    const int upDownRoom = std::max(belowRoom, aboveRoom);
    if (upDownRoom - frameHeight >= minimum.height()) {
        const int h = std::min(outer.height(), upDownRoom);
        const int top = belowRoom >= aboveRoom ? main.bottom() + 1 + kGap : main.top() - kGap - h;
        return client(QRect(x, top, width, h));
    }
    // Nowhere beside: over the main window's side with the more room, at the screen's edge.
    const int overX = rightRoom >= leftRoom ? screen.right() - width + 1 : screen.left();
    return client(QRect(overX, y, width, height));
}

void SignalViewControl::follow(bool checked) {
    if (!checked) {
        if (m_view)
            m_view->hide();
        return;
    }
    if (!m_view) {
        m_view = new TfrmSignalView(m_output, m_main);
        connect(m_view, &TfrmSignalView::closedByUser, this, [this] { m_item->setChecked(false); });
        // Its first place: beside the main window, with a frame like the main window's.
        const QRect mainFrame = m_main->frameGeometry();
        const QRect mainClient = m_main->geometry();
        const QMargins frame(mainClient.left() - mainFrame.left(), mainClient.top() - mainFrame.top(),
                             mainFrame.right() - mainClient.right(),
                             mainFrame.bottom() - mainClient.bottom());
        if (QScreen* screen = m_main->screen())
            m_view->setGeometry(placeBeside(mainFrame, m_view->size(), m_view->minimumSize(),
                                            screen->availableGeometry(), frame));
    }
    // It only shows; the keyboard stays where it was (a platform that hands it to a window shown
    // anyway gives it back).
    const bool mainHadKeyboard = m_main->isActiveWindow();
    m_view->show();
    m_view->raise();
    if (mainHadKeyboard)
        m_main->activateWindow();
}

bool SignalViewControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_main) {
        // The first showing of the main window brings a restored mark's window with it, once the
        // main window is on the screen: shown before it, the view would lie behind it.
        if (event->type() == QEvent::Show && !m_mainShown) {
            m_mainShown = true;
            if (m_item->isChecked() && m_main->windowHandle()) {
                m_waitingForMain = true;
                m_main->windowHandle()->installEventFilter(this);
            }
        }
        // The main window closed or hidden by the program: the view goes with it, its mark stays.
        if (event->type() == QEvent::Hide && !event->spontaneous() && m_view)
            m_view->hide();
    } else if (m_waitingForMain && watched == m_main->windowHandle() && event->type() == QEvent::Expose &&
               m_main->windowHandle()->isExposed()) {
        m_waitingForMain = false;
        m_main->windowHandle()->removeEventFilter(this);
        // After the event that exposes the main window has been handled.
        QTimer::singleShot(0, this, [this] {
            if (m_item->isChecked() && m_main->isVisible()) {
                follow(true);
                // At start-up the keyboard belongs to the main window.
                m_main->activateWindow();
            }
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tovin
