// The spectrogram drawn as a picture with its axes, labels and colour scale.
#include "Spectrogram.h"

#include "AxisLabels.h"
#include "PngFile.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tovin {

namespace {

constexpr int kLeft = 78, kTop = 34, kRight = 96, kBottom = 52;
constexpr int kScaleWidth = 16;

// Black, deep blue, crimson, orange, pale yellow: each step brighter than the one before.
QRgb colourAt(double t) {
    static constexpr int stops[][3] = {
        {0, 0, 0}, {40, 0, 110}, {180, 20, 90}, {250, 130, 20}, {255, 255, 200}};
    // Scales 0 to 1 onto the four steps between five stops. The step index stops at 3, so that t =
    // 1 blends fully to the last stop instead of reading past it.
    t = std::clamp(t, 0.0, 1.0) * 4;
    const int i = std::min(3, static_cast<int>(t));
    const double f = t - i;
    int rgb[3];
    for (int k = 0; k < 3; ++k)
        rgb[k] = static_cast<int>(std::lround(stops[i][k] + (stops[i + 1][k] - stops[i][k]) * f));
    return qRgb(rgb[0], rgb[1], rgb[2]);
}

} // namespace

QRgb Spectrogram::levelColour(double dbfs) {
    // Maps kFloorDb to 0 and full scale to 1; levels outside are clamped in colourAt. For example
    // -50 dBFS gives 0.5, which is exactly the middle stop, crimson.
    return colourAt((dbfs - kFloorDb) / -kFloorDb);
}

QRect Spectrogram::plotArea(QSize size) {
    return QRect(kLeft, kTop, size.width() - kLeft - kRight, size.height() - kTop - kBottom);
}

QImage Spectrogram::picture(const QString& title, QSize size) const {
    // Enlarged before plotArea is asked, because plotArea takes the size as it is and its margins
    // need room. At the default 960 x 480 the plot is 786 x 394 pixels.
    size = size.expandedTo(QSize(640, 320));
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(248, 248, 248));
    const QRect plot = plotArea(size);

    // The levels, pixel by pixel: each pixel column the loudest of the columns it covers.
    const int columns = columnCount();
    for (int x = 0; x < plot.width(); ++x) {
        // With 2000 columns on 786 pixels, x = 0 covers columns 0 to 1 and x = 1 covers 2 to 4.
        // With fewer columns than pixels, last falls back to first and a column is repeated over
        // several pixels. With no columns the loop below does not run and the plot stays at the
        // floor colour.
        int first = columns * x / plot.width();
        int last = std::max(first, columns * (x + 1) / plot.width() - 1);
        for (int y = 0; y < plot.height(); ++y) {
            // Image rows count downwards and levels upwards, so y is turned round: of 394 pixel
            // rows the top one reads row 239, the bottom one row 0.
            const int row = std::clamp((plot.height() - 1 - y) * kRows / plot.height(), 0, kRows - 1);
            double level = kFloorDb;
            for (int c = first; c <= last && c < columns; ++c)
                level = std::max(level, static_cast<double>(column(c)[static_cast<std::size_t>(row)]));
            image.setPixel(plot.left() + x, plot.top() + y, levelColour(level));
        }
    }

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    const QColor ink(30, 30, 30);
    p.setPen(ink);
    // drawRect's outline reaches one pixel past the rectangle's width and height, so this frame
    // lies just outside the levels and covers none of them.
    p.drawRect(plot.adjusted(-1, -1, 0, 0));

    // Frequency up, on the logarithmic axis.
    for (const AxisTick& tick : frequencyTicks(LogFrequencyAxis::kLowest, m_axis.highest())) {
        const int y =
            plot.bottom() - static_cast<int>(std::lround(m_axis.position(tick.value) * (plot.height() - 1)));
        p.drawLine(plot.left() - (tick.labelled ? 6 : 3), y, plot.left() - 1, y);
        if (tick.labelled)
            p.drawText(QRect(0, y - 8, plot.left() - 9, 16), Qt::AlignRight | Qt::AlignVCenter, tick.text);
    }
    // Time across.
    const double seconds = std::max(durationSeconds(), 1e-3);
    // The length is held to at least a millisecond, so an empty spectrogram does not divide by
    // zero here.
    for (const AxisTick& tick : timeTicks(seconds)) {
        const int x = plot.left() + static_cast<int>(std::lround(tick.value / seconds * (plot.width() - 1)));
        p.drawLine(x, plot.bottom() + 1, x, plot.bottom() + 6);
        p.drawText(QRect(x - 40, plot.bottom() + 8, 80, 16), Qt::AlignHCenter | Qt::AlignTop, tick.text);
    }
    p.drawText(QRect(plot.left(), size.height() - 22, plot.width(), 18), Qt::AlignCenter,
               QStringLiteral("Zeit"));
    // The turned coordinates serve the upright label only; without the restore everything drawn
    // after it would be turned too.
    p.save();
    p.translate(14, plot.center().y());
    p.rotate(-90);
    p.drawText(QRect(-80, -8, 160, 16), Qt::AlignCenter, QStringLiteral("Frequenz"));
    p.restore();

    // The colour scale, in dBFS.
    const QRect scale(plot.right() + 18, plot.top(), kScaleWidth, plot.height());
    for (int y = 0; y < scale.height(); ++y) {
        // Runs from 0 dBFS at the top to kFloorDb at the bottom, through the same levelColour as
        // the plot, so scale and picture cannot disagree.
        const double level = kFloorDb * y / (scale.height() - 1);
        p.setPen(QColor::fromRgb(levelColour(level)));
        p.drawLine(scale.left(), scale.top() + y, scale.right(), scale.top() + y);
    }
    p.setPen(ink);
    p.drawRect(scale.adjusted(-1, -1, 0, 0));
    for (int db = 0; db >= kFloorDb; db -= 20) {
        // Both values are zero or negative, so the quotient runs from 0 to 1 downwards: -40 dB
        // lies 0.4 of the way down.
        const int y = scale.top() + static_cast<int>(std::lround(db / kFloorDb * (scale.height() - 1)));
        p.drawLine(scale.right() + 1, y, scale.right() + 4, y);
        p.drawText(QRect(scale.right() + 6, y - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(db));
    }
    p.drawText(QRect(scale.left() - 10, plot.top() - 20, 80, 16), Qt::AlignLeft, QStringLiteral("dBFS"));

    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(plot.left(), 6, plot.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Spektrogramm: %1").arg(title));
    return image;
}

QByteArray spectrogramPng(const Spectrogram& spectrogram, const QString& title) {
    return pngBytes(spectrogram.picture(title));
}

bool writeSpectrogramPng(const Spectrogram& spectrogram, const QString& title, const QString& path,
                         QString& error) {
    return writePngFile(spectrogram.picture(title), path, error);
}

} // namespace tovin
