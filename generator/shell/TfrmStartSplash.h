#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QLabel;

namespace tovin {

// The start splash: a borderless window in the shape of its picture (pure red is see-through),
// faded in and out while the program's windows are created.
class TfrmStartSplash : public QWidget {
    Q_OBJECT
public:
    TfrmStartSplash();

    QLabel* imgSplash = nullptr;

    // Opacity from 0 (invisible) to 255 (opaque): the window's own where the window system has one
    // (X), otherwise the picture's as it is painted (Wayland).
    void setOpacity(int alpha);
    int opacity() const { return m_opacity; }

    // The 500 x 300 picture, pure red where the window is see-through.
    static QImage picture();
    // The picture with its pure red pixels made transparent.
    static QImage keyedPicture();

private:
    int m_opacity = 0;
    QPixmap m_picture; // keyedPicture()
};

// The splash's timing, with the waits and the opacity changes injectable for tests.
struct SplashTiming {
    std::function<void(int alpha)> setOpacity;
    std::function<void(int milliseconds)> wait; // sleep, then process the waiting events
    std::function<void()> repaint;
};

namespace splash {
inline constexpr int Steps = 15;
inline constexpr int StepMs = 20;
inline constexpr int HoldRounds = 15;
inline constexpr int HoldMs = 50;

void fadeIn(const SplashTiming& timing);  // 16, 32, ... 240
void hold(const SplashTiming& timing);    // repaint, then 15 x 50 ms
void fadeOut(const SplashTiming& timing); // 240, 224, ... 16
} // namespace splash

} // namespace tovin
