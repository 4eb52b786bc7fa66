#include "TfrmSignalView.h"

#include "GeneratorCore.h"

#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QPainter>

namespace tovin {

namespace {
constexpr int kSpectrumCells = 320;
}

TfrmSignalView::TfrmSignalView(GeneratorCore& output, QWidget* parent)
    : QWidget(parent, Qt::Window), m_output(output), m_signal(1.0), m_analysis(m_signal, kSpectrumCells) {
    setObjectName(QStringLiteral("frmSignalView"));
    setWindowTitle(QStringLiteral("Signalansicht"));
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    update();
}

void TfrmSignalView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool sounding = m_signal.sounding();
    m_painter.paint(p, rect(), m_analysis, sounding);
    m_drawnSilent = !sounding;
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

void SignalViewControl::follow(bool checked) {
    if (!checked) {
        if (m_view)
            m_view->hide();
        return;
    }
    if (!m_view) {
        m_view = new TfrmSignalView(m_output, m_main);
        connect(m_view, &TfrmSignalView::closedByUser, this, [this] { m_item->setChecked(false); });
    }
    m_view->show();
    m_view->raise();
}

bool SignalViewControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_main) {
        // The first showing of the main window brings a restored mark's window with it.
        if (event->type() == QEvent::Show && !m_mainShown) {
            m_mainShown = true;
            if (m_item->isChecked())
                follow(true);
        }
        // The main window closed or hidden by the program: the view goes with it, its mark stays.
        if (event->type() == QEvent::Hide && !event->spontaneous() && m_view)
            m_view->hide();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tovin
