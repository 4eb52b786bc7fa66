#pragma once

#include "PlayedSignal.h"
#include "SignalAnalysis.h"
#include "SignalViewPainter.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAction;
class QMainWindow;

namespace tovin {

class GeneratorCore;

// "Signalansicht": what the output plays, as it is heard, drawn 26 times a second while the window
// is shown: the oscilloscope, the spectrum and the level meter. Only while it is shown does it
// listen to the output; hidden, it costs nothing.
class TfrmSignalView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 38; // 26 pictures a second

    explicit TfrmSignalView(GeneratorCore& output, QWidget* parent = nullptr);
    ~TfrmSignalView() override;

    // Pictures drawn since the window was created.
    int picturesDrawn() const { return m_pictures; }
    const SignalAnalysis& analysis() const { return m_analysis; }

signals:
    // The user closed the window.
    void closedByUser();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    GeneratorCore& m_output;
    PlayedSignal m_signal;
    SignalAnalysis m_analysis;
    SignalViewPainter m_painter;
    QTimer m_timer;
    bool m_drawnSilent = false; // the last picture showed silence: a silent output needs no new one
    int m_pictures = 0;
};

// The Optionen menu's check item and the signal view: the item shows and hides the window (made at
// its first showing), closing the window clears the item, and a mark restored at start-up shows the
// window once the main window is on the screen. Its first showing puts it beside the main window,
// in front of it; after that it stays where the user puts it. The window goes with this object.
class SignalViewControl : public QObject {
    Q_OBJECT
public:
    SignalViewControl(QAction* item, QMainWindow* mainWindow, GeneratorCore& output);
    ~SignalViewControl() override;

    TfrmSignalView* window() const { return m_view; }

    // Where a window of client size `size` (at least `minimum`) goes beside `main` (a frame, as
    // the window manager draws it) on `screen`, with the frame `frame` around it: to the side with
    // the more room, as wide as fits there; below or above where neither side has room for the
    // smallest; over the main window's side where nothing else fits. Always on the screen.
    // Returns the client geometry.
    static QRect placeBeside(const QRect& main, const QSize& size, const QSize& minimum, const QRect& screen,
                             const QMargins& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(bool checked);

    QAction* m_item;
    QMainWindow* m_main;
    GeneratorCore& m_output;
    QPointer<TfrmSignalView> m_view;
    bool m_mainShown = false;
    bool m_waitingForMain = false; // a restored mark waits for the main window to be on the screen
};

} // namespace tovin
