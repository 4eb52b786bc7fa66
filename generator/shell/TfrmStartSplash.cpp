#include "TfrmStartSplash.h"

#include "Catalogue.h"
#include "WindowFrame.h"

#include <QBitmap>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace tovin {

namespace {
const QRgb Key = qRgb(255, 0, 0);
}

TfrmStartSplash::TfrmStartSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmStartSplash"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(535, 341);
    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    m_picture = QPixmap::fromImage(keyedPicture());
    imgSplash->setGeometry(8, 9, m_picture.width(), m_picture.height());
    imgSplash->setPixmap(m_picture);
    // Without a compositor the see-through parts are cut away instead.
    setMask(QRegion(m_picture.mask()).translated(8, 9));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    setOpacity(0);
}

void TfrmStartSplash::setOpacity(int alpha) {
    m_opacity = alpha;
    if (windowOpacityWorks()) {
        setWindowOpacity(alpha / 255.0);
    } else {
        // A Wayland compositor shows no opacity of a window: the picture is painted at it instead,
        // into the window's own translucent surface.
        QPixmap faded(m_picture.size());
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(alpha / 255.0);
        p.drawPixmap(0, 0, m_picture);
        p.end();
        imgSplash->setPixmap(faded);
        if (isVisible())
            imgSplash->repaint();
    }
    // The window system keeps the change in its queue until something flushes it, and the fade's
    // short waits flush nothing: without this a compositor sees only some steps, or none.
    if (isVisible())
        QGuiApplication::sync();
}

QImage TfrmStartSplash::picture() {
    QImage image(500, 300, QImage::Format_RGB32);
    // Whatever is not painted over keeps exactly this colour, which keyedPicture later tests for
    // equality.
    image.fill(Key);
    QPainter p(&image);
    // The outline is drawn without smoothing so that no half-red pixels fringe the shape.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(10, 20, 480, 260), 36, 36);
    QLinearGradient ground(0, 20, 0, 280);
    ground.setColorAt(0, QColor(18, 40, 30));
    ground.setColorAt(1, QColor(4, 12, 8));
    p.fillPath(panel, ground);
    // From here on drawing is confined to the panel, so smoothing can be switched on without
    // blending into the red outside.
    p.setClipPath(panel);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A sweep from low to high frequency across the panel.
    p.setPen(QPen(QColor(0, 100, 0), 1));
    p.drawLine(30, 190, 470, 190);
    QPainterPath wave;
    double phase = 0.0;
    for (int x = 30; x <= 470; ++x) {
        // Adding up the phase keeps the curve continuous while its frequency rises: the step grows
        // from 0.05 at x = 30 to 0.446 at x = 470, so a period shrinks from about 126 to about 14
        // pixels.
        phase += 0.05 + 0.0009 * (x - 30);
        const QPointF point(x, 190 - 50 * std::sin(phase));
        if (x == 30)
            wave.moveTo(point);
        else
            wave.lineTo(point);
    }
    p.setPen(QPen(QColor(0, 255, 0), 2));
    p.drawPath(wave);
    QFont title = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(230, 255, 235));
    p.drawText(QRect(10, 40, 480, 60), Qt::AlignCenter, catalogueText(TextId::ProductName));
    QFont small = title;
    small.setPixelSize(16);
    small.setBold(false);
    p.setFont(small);
    p.setPen(QColor(150, 210, 170));
    p.drawText(QRect(10, 96, 480, 24), Qt::AlignCenter,
               QStringLiteral("Version ") + catalogueText(TextId::Version) + QStringLiteral("  ·  ") +
                   catalogueText(TextId::Maker));
    p.end();
    return image;
}

QImage TfrmStartSplash::keyedPicture() {
    // RGB32 has no usable alpha, so the pixels need a format that can store transparency.
    QImage image = picture().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Compares the colour without its alpha byte. Only an exact match is cleared: a pixel
            // of 254, 0, 0 stays opaque.
            if ((line[x] & 0x00FFFFFFu) == (Key & 0x00FFFFFFu))
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return image;
}

namespace splash {

void fadeIn(const SplashTiming& timing) {
    for (int step = 1; step <= Steps; ++step) {
        timing.setOpacity(16 * step);
        timing.wait(StepMs);
    }
}

void hold(const SplashTiming& timing) {
    // The repaint callback may be left empty; setOpacity and wait are called unconditionally and
    // must be set.
    if (timing.repaint)
        timing.repaint();
    for (int round = 0; round < HoldRounds; ++round)
        timing.wait(HoldMs);
}

void fadeOut(const SplashTiming& timing) {
    for (int step = 1; step <= Steps; ++step) {
        // Begins at 240, so there is no jump after fadeIn, and ends at 16, not 0: hiding the
        // window is left to the caller.
        timing.setOpacity(256 - 16 * step);
        timing.wait(StepMs);
    }
}

} // namespace splash
} // namespace tovin
