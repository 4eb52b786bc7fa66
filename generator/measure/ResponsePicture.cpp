/*
 * Paints a measured response as one image with two stacked panels and can hand that image on to be
 * written as PNG. The entry function fixes the font and divides the height, then passes one
 * painter to the magnitude panel and the impulse panel. Both map values to pixels through a pair
 * of linear axes and share one curve routine. The panels leave pen, clip and antialiasing changed
 * or reset on that shared painter, so a drawing step sets the pen it needs. Grid and labels come
 * first, curves next under a clip, the frame after them.
 */
#include "ResponsePicture.h"

#include "AxisLabels.h"
#include "PngFile.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tovin {

namespace {

// Pixels around the panels. The gap and the bottom margin hold the tick texts (8 to 24 below a
// panel) and the axis title (24 to 40 below), so neither can shrink much under 40.
constexpr int kLeft = 70, kRight = 24, kTop = 36, kGap = 58, kBottom = 44;
constexpr double kShownAfterPeakMs = 50.0; // the impulse response shown up to this after its peak

const QColor kInk(30, 30, 30);
const QColor kGrid(215, 215, 215);
const QColor kResponseColour(20, 70, 170);
// Indexed by order - 2, so the two entries serve H2 and H3; drawing a further order needs another
// colour here.
const QColor kHarmonicColours[] = {QColor(215, 110, 0), QColor(30, 140, 60)};

// The axis of one panel: value to pixel, both ways linear (frequency on its logarithm).
struct Axis {
    // The two must differ, since pixel() divides by their distance. For a frequency axis they are
    // already logarithms.
    double from, to;
    int low, high; // pixels of `from` and `to`
    // A vertical axis passes the area's bottom as `low` and its top as `high`, so larger values
    // get smaller pixel rows.
    double pixel(double v) const { return low + (v - from) / (to - from) * (high - low); }
};

// Draws with the painter's current pen and clip. With logX the xs stay in Hz and must be above 0,
// as the logarithm is taken here.
void drawCurve(QPainter& p, const Axis& x, const Axis& y, const std::vector<double>& xs,
               const std::vector<double>& ys, bool logX) {
    QPainterPath path;
    bool open = false;
    for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
        // A value that is not finite ends the stroke, and the next finite one starts a new one
        // with moveTo: the curve shows a gap instead of a line bridging it.
        if (!std::isfinite(ys[i])) {
            open = false;
            continue;
        }
        const QPointF point(x.pixel(logX ? std::log10(xs[i]) : xs[i]), y.pixel(ys[i]));
        open ? path.lineTo(point) : path.moveTo(point);
        open = true;
    }
    p.drawPath(path);
}

QString decibelText(double db) {
    return QString::number(static_cast<int>(std::lround(db)));
}

// Entries are aligned to `right`, so the widths must be measured with the font that paints them.
// Rows are 18 pixels high: two entries give a box of 38.
void legend(QPainter& p, int right, int top, const std::vector<std::pair<QColor, QString>>& entries) {
    int widest = 0;
    for (const auto& entry : entries)
        widest = std::max(widest, p.fontMetrics().horizontalAdvance(entry.second));
    p.fillRect(QRect(right - widest - 40, top, widest + 44, static_cast<int>(entries.size()) * 18 + 2),
               QColor(250, 250, 250));
    int y = top + 8;
    for (const auto& [colour, text] : entries) {
        const int width = p.fontMetrics().horizontalAdvance(text);
        p.setPen(QPen(colour, 2.5));
        p.drawLine(right - width - 34, y, right - width - 12, y);
        p.setPen(kInk);
        p.drawText(QRect(right - width - 8, y - 8, width + 4, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += 18;
    }
}

// Needs at least one frequency, because the axis reads front() and back(), and harmonic curves for
// orders 2 and 3 at least as long as the smoothed level.
void magnitudePanel(QPainter& p, const QRect& area, const FrequencyResponse& r, Smoothing smoothing) {
    const std::vector<double>& level = r.smoothed(smoothing);
    double highest = -300;
    double lowest = 300;
    for (const double v : level) {
        if (std::isfinite(v)) {
            highest = std::max(highest, v);
            lowest = std::min(lowest, v);
        }
    }
    // Still crossed when no level was finite; 0 dB for both then gives an empty scale from -30 to
    // 10.
    if (highest < lowest)
        highest = lowest = 0;
    // Whole tens with at least 5 dB of headroom, and a span held between 40 and 100 dB. Levels
    // from -47 to -3 give top 10 and bottom -60; a deep notch is cut off at top - 100 and does not
    // flatten the rest.
    const double top = std::ceil((highest + 5) / 10) * 10;
    const double bottom = std::max(top - 100, std::min(top - 40, std::floor((lowest - 5) / 10) * 10));
    const Axis x{std::log10(r.frequencies.front()), std::log10(r.frequencies.back()), area.left(),
                 area.right()};
    const Axis y{bottom, top, area.bottom(), area.top()};

    p.setPen(kGrid);
    // A span of 70 dB takes steps of 20, so lines from -60 up stand at -60, -40, -20 and 0.
    const double step = top - bottom > 60 ? 20 : 10;
    for (double db = bottom; db <= top + 1e-9; db += step) {
        const int py = static_cast<int>(std::lround(y.pixel(db)));
        p.setPen(kGrid);
        p.drawLine(area.left(), py, area.right(), py);
        p.setPen(kInk);
        p.drawText(QRect(0, py - 8, area.left() - 8, 16), Qt::AlignRight | Qt::AlignVCenter, decibelText(db));
    }
    for (const AxisTick& tick : frequencyTicks(r.frequencies.front(), r.frequencies.back())) {
        const int px = static_cast<int>(std::lround(x.pixel(std::log10(tick.value))));
        p.setPen(kGrid);
        p.drawLine(px, area.top(), px, area.bottom());
        p.setPen(kInk);
        p.drawLine(px, area.bottom() + 1, px, area.bottom() + (tick.labelled ? 6 : 3));
        if (tick.labelled)
            p.drawText(QRect(px - 40, area.bottom() + 8, 80, 16), Qt::AlignHCenter | Qt::AlignTop, tick.text);
    }
    p.drawText(QRect(area.left(), area.bottom() + 24, area.width(), 16), Qt::AlignCenter,
               QStringLiteral("Frequenz"));
    // The origin moves to the left margin and turns, so the title reads upwards; without restore()
    // all later drawing would be turned too.
    p.save();
    p.translate(14, area.center().y());
    p.rotate(-90);
    p.drawText(QRect(-80, -8, 160, 16), Qt::AlignCenter, QStringLiteral("Pegel in dB"));
    p.restore();

    // Curves may run below the cut-off scale; the clip keeps them out of the labels and the other
    // panel.
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing, true);
    std::vector<std::pair<QColor, QString>> entries{
        {kResponseColour, QStringLiteral("Frequenzgang (%1)").arg(smoothingName(smoothing))}};
    for (int order = 2; order <= 3; ++order) {
        std::vector<double> absolute(level.size());
        bool shown = false;
        for (std::size_t i = 0; i < level.size(); ++i) {
            // Harmonics are stored relative to the response, so the decibels add: a level of -20
            // with H2 at -30 is drawn at -50. A NaN fails the comparison and does not count as
            // shown.
            absolute[i] = level[i] + r.harmonicDb[static_cast<std::size_t>(order - 2)][i];
            shown = shown || absolute[i] >= bottom;
        }
        p.setPen(QPen(kHarmonicColours[order - 2], 1.5));
        drawCurve(p, x, y, r.frequencies, absolute, true);
        // Only what can be seen is named: a clean path's harmonics lie far below the picture.
        if (shown)
            entries.push_back(
                {kHarmonicColours[order - 2], QStringLiteral("H%1 (Pegel der %1. Harmonischen)").arg(order)});
    }
    // Drawn after the harmonics so that the response lies on top of them.
    p.setPen(QPen(kResponseColour, 2.5));
    drawCurve(p, x, y, r.frequencies, level, true);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipping(false);
    p.setPen(kInk);
    p.drawRect(area.adjusted(-1, -1, 0, 0));
    legend(p, area.right() - 6, area.top() + 4, entries);
}

void impulsePanel(QPainter& p, const QRect& area, const FrequencyResponse& r) {
    const double msPerSample = 1000.0 / r.sampleRate;
    // The count is held at 0 before the cast, as a negative double must not become a size_t, and
    // at the samples there are. At 48000 samples/s and a start of -10 ms, about 2880 are shown.
    const std::size_t shown = std::min(
        r.impulse.size(),
        static_cast<std::size_t>(std::max(0.0, (kShownAfterPeakMs - r.impulseStartMs) / msPerSample)));
    double peak = 0;
    for (std::size_t i = 0; i < shown; ++i)
        peak = std::max(peak, std::abs(r.impulse[i]));
    const double endMs = r.impulseStartMs + static_cast<double>(shown) * msPerSample;
    // At least 1 ms wide, so the axis never divides by zero when no sample is shown.
    const Axis x{r.impulseStartMs, std::max(endMs, r.impulseStartMs + 1), area.left(), area.right()};
    const Axis y{-1.05, 1.05, area.bottom(), area.top()};

    for (const double v : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
        const int py = static_cast<int>(std::lround(y.pixel(v)));
        p.setPen(v == 0 ? QColor(160, 160, 160) : kGrid);
        p.drawLine(area.left(), py, area.right(), py);
        p.setPen(kInk);
        p.drawText(QRect(0, py - 8, area.left() - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'g', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    const double span = x.to - x.from;
    const double step = span > 100 ? 20 : span > 40 ? 10 : span > 20 ? 5 : span > 8 ? 2 : 1;
    // Steps are whole milliseconds and start on a multiple of the step, so zero is met exactly and
    // the comparison below can pick out the arrival line. From -10 to 50 ms the step is 10.
    for (double ms = std::ceil(x.from / step) * step; ms <= x.to + 1e-9; ms += step) {
        const int px = static_cast<int>(std::lround(x.pixel(ms)));
        p.setPen(ms == 0 ? QColor(160, 160, 160) : kGrid);
        p.drawLine(px, area.top(), px, area.bottom());
        p.setPen(kInk);
        p.drawLine(px, area.bottom() + 1, px, area.bottom() + 5);
        p.drawText(QRect(px - 40, area.bottom() + 8, 80, 16), Qt::AlignHCenter | Qt::AlignTop,
                   QString::number(ms, 'g', 4).replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    p.drawText(QRect(area.left(), area.bottom() + 24, area.width(), 16), Qt::AlignCenter,
               QStringLiteral("Zeit nach der Ankunft in ms"));
    p.save();
    p.translate(14, area.center().y());
    p.rotate(-90);
    p.drawText(QRect(-80, -8, 160, 16), Qt::AlignCenter, QStringLiteral("Impulsantwort"));
    p.restore();

    // Scaled by the largest absolute value shown, so the tallest peak reaches 1 or -1 with its
    // sign kept. All zeros leave the axes without a curve and avoid the division.
    if (peak > 0) {
        std::vector<double> times(shown), values(shown);
        for (std::size_t i = 0; i < shown; ++i) {
            times[i] = r.impulseStartMs + static_cast<double>(i) * msPerSample;
            values[i] = r.impulse[i] / peak;
        }
        p.setClipRect(area);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(kResponseColour, 1.2));
        drawCurve(p, x, y, times, values, false);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setClipping(false);
    }
    p.setPen(kInk);
    // One pixel outside the area on all four sides, so the frame does not cover the plot's edge.
    p.drawRect(area.adjusted(-1, -1, 0, 0));
}

} // namespace

QString smoothingName(Smoothing smoothing) {
    switch (smoothing) {
    case Smoothing::SixthOctave:
        return QStringLiteral("1/6 Oktave geglättet");
    case Smoothing::ThirdOctave:
        return QStringLiteral("1/3 Oktave geglättet");
    case Smoothing::None:
        break;
    }
    // Also reached by a value outside the enumeration, so a name is returned in every case.
    return QStringLiteral("ungeglättet");
}

QImage responsePicture(const FrequencyResponse& response, Smoothing smoothing, const QString& title,
                       QSize size) {
    // Smaller requests are enlarged, which keeps both panel heights positive.
    size = size.expandedTo(QSize(640, 420));
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter p(&image);
    QFont font = p.font();
    // Set in pixels, so the text fits the fixed 16-pixel boxes whatever the image's resolution.
    font.setPixelSize(12);
    p.setFont(font);

    // At 960 by 640 this leaves 502 pixels: 321 for the magnitude and the remaining 181 for the
    // impulse response.
    const int plotHeight = size.height() - kTop - kGap - kBottom;
    const QRect magnitude(kLeft, kTop, size.width() - kLeft - kRight, plotHeight * 64 / 100);
    const QRect impulse(kLeft, magnitude.bottom() + kGap, magnitude.width(), plotHeight - magnitude.height());
    if (!response.frequencies.empty())
        magnitudePanel(p, magnitude, response, smoothing);
    if (!response.impulse.empty())
        impulsePanel(p, impulse, response);

    p.setPen(kInk);
    p.drawText(QRect(kLeft, 8, magnitude.width(), 20), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Latenz %1 ms, %2 Abtastwerte/s")
                   .arg(QString::fromStdString(germanNumber(response.latencyMs(), 1)))
                   .arg(response.sampleRate));
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(kLeft, 8, magnitude.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Frequenzgang: %1").arg(title));
    return image;
}

bool writeResponsePng(const FrequencyResponse& response, Smoothing smoothing, const QString& title,
                      const QString& path, QString& error) {
    // Takes the default picture size; the result and `error` come straight from the PNG writer.
    return writePngFile(responsePicture(response, smoothing, title), path, error);
}

} // namespace tovin
