/*
 * Draws the signal view in two layers. The grounds (panels, grids, labels) go into a cached
 * picture that is redrawn only when its key changes; the traces, curves and bars are painted over
 * it on each call. Both layers get their rectangles from the same layout and plot helpers, which
 * keeps curves and grid lines aligned, so a margin must be changed in the helper and not in one
 * painter. A silent output leaves the grounds visible, with a notice in the scope and default
 * levels in the meter.
 */
#include "SignalViewPainter.h"

#include "AxisLabels.h"
#include "SignalAnalysis.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tovin {

namespace {

// The floors are negative and also serve as divisors: a level divided by its floor gives 0 at 0 dB
// and 1 at the floor, so -30 / -120 puts a level a quarter of the way down the plot.
constexpr double kSpectrumFloorDb = -120.0;
constexpr double kMeterFloorDb = -60.0;
const QColor kGround(18, 22, 28);
const QColor kGrid(58, 66, 78);
const QColor kText(205, 212, 222);
const QColor kTrace[] = {QColor(90, 230, 120), QColor(255, 170, 60)};

QString channelName(int channel, int channels) {
    if (channels == 1)
        return QStringLiteral("Mono");
    if (channels == 2)
        return channel == 0 ? QStringLiteral("Links") : QStringLiteral("Rechts");
    return QStringLiteral("Kanal %1").arg(channel + 1);
}

// Levels at or below kSilenceDb read as minus infinity; others get one decimal and a German comma,
// so -6.02 becomes "-6,0".
QString dbText(double db) {
    if (db <= kSilenceDb)
        return QStringLiteral("-∞");
    return QString::number(db, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Four significant digits without trailing zeros: 2.5 gives "2,5 ms" and 33.3333 gives "33,33 ms".
QString msText(double ms) {
    return QString::number(ms, 'g', 4).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" ms");
}

void panel(QPainter& p, const QRect& r, const QString& title) {
    p.fillRect(r, kGround);
    p.setPen(kText);
    p.drawText(r.adjusted(6, 2, -6, 0), Qt::AlignLeft | Qt::AlignTop, title);
}

// The margins hold the text around the plot: the title above, the 38 px level labels at the left
// and the 16 px time labels below.
QRect scopePlot(const QRect& r) {
    return r.adjusted(44, 20, -10, -22);
}

void paintScopeGround(QPainter& p, const QRect& r, const SignalAnalysis& a) {
    panel(p, r, QStringLiteral("Oszilloskop"));
    const QRect plot = scopePlot(r);
    p.setPen(kGrid);
    for (int i = 0; i <= 10; ++i) {
        // Multiplying before dividing spreads the rounding over the grid: at a width of 505 the
        // third line is at 151, where a step rounded first would give 150.
        const int x = plot.left() + plot.width() * i / 10;
        p.drawLine(x, plot.top(), x, plot.bottom());
    }
    for (int i = 0; i <= 4; ++i) {
        const int y = plot.top() + plot.height() * i / 4;
        p.drawLine(plot.left(), y, plot.right(), y);
    }
    p.setPen(kText);
    const QString levels[] = {QStringLiteral("+1"), QStringLiteral("0"), QStringLiteral("-1")};
    for (int i = 0; i < 3; ++i) {
        const int y = plot.top() + plot.height() * i / 2;
        p.drawText(QRect(r.left(), y - 8, 38, 16), Qt::AlignRight | Qt::AlignVCenter, levels[i]);
    }
    for (int i = 0; i <= 10; i += 2) {
        const int x = plot.left() + plot.width() * i / 10;
        p.drawText(QRect(x - 40, plot.bottom() + 3, 80, 16), Qt::AlignHCenter | Qt::AlignTop,
                   msText(a.scopeMs() * i / 10));
    }
}

void paintScope(QPainter& p, const QRect& r, const SignalAnalysis& a, bool sounding) {
    const int channels = a.channels();
    // One free-running channel is enough to show the whole scope as free-running.
    bool triggered = sounding;
    for (int c = 0; c < channels; ++c)
        triggered = triggered && a.channel(c).triggered;
    const QRect plot = scopePlot(r);
    p.setPen(kText);
    if (sounding)
        p.drawText(r.adjusted(84, 2, -6, 0), Qt::AlignLeft | Qt::AlignTop,
                   triggered ? QStringLiteral("(getriggert)") : QStringLiteral("(freilaufend)"));
    if (!sounding) {
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("Kein Signal"));
        return;
    }
    for (int c = 0; c < channels; ++c) {
        const std::vector<float>& trace = a.channel(c).scope;
        // One point per pixel column is all a screen can show of the trace.
        const int points = std::min(static_cast<int>(trace.size()), std::max(2, plot.width()));
        QPolygonF line;
        line.reserve(points);
        for (int i = 0; i < points; ++i) {
            // Spreads the points over the whole trace, first and last sample included: with 1001
            // samples and 501 points, point 250 takes sample 500 and point 500 takes sample 1000.
            // Samples in between are skipped, not averaged.
            const auto k = static_cast<std::size_t>(static_cast<long>(i) *
                                                    static_cast<long>(trace.size() - 1) / (points - 1));
            // Overshoot stays visible but bounded: in a plot 200 px high, a value of 1.1 or more
            // is drawn 110 px above the centre, 10 px beyond the +1 line.
            const double v = std::clamp(static_cast<double>(trace[k]), -1.1, 1.1);
            line << QPointF(plot.left() + plot.width() * static_cast<double>(i) / (points - 1),
                            plot.center().y() - v * plot.height() / 2.0);
        }
        p.setPen(QPen(kTrace[c % 2], 1.0)); // at most 1 px: the fast cosmetic stroker
        p.drawPolyline(line);
        if (channels > 1)
            p.drawText(QRect(plot.right() - 80, plot.top() + 2 + 14 * c, 76, 14), Qt::AlignRight,
                       channelName(c, channels));
    }
}

QRect spectrumPlot(const QRect& r) {
    return r.adjusted(44, 20, -10, -22);
}

void paintSpectrumGround(QPainter& p, const QRect& r, const SignalAnalysis& a) {
    panel(p, r, QStringLiteral("Spektrum (dBFS)"));
    const QRect plot = spectrumPlot(r);
    const LogFrequencyAxis axis(a.sampleRate());
    p.setPen(kGrid);
    for (int db = 0; db >= kSpectrumFloorDb; db -= 20) {
        const int y = plot.top() + static_cast<int>(plot.height() * db / kSpectrumFloorDb);
        p.drawLine(plot.left(), y, plot.right(), y);
    }
    for (const AxisTick& tick : frequencyTicks(LogFrequencyAxis::kLowest, axis.highest())) {
        // The tick's position is a fraction of the plot width, so the ticks follow the logarithmic
        // axis and are not evenly spaced.
        const int x = plot.left() + static_cast<int>(std::lround(axis.position(tick.value) * plot.width()));
        p.setPen(kGrid);
        p.drawLine(x, plot.top(), x, plot.bottom());
        // Ticks in the top fifth of the range keep their line but lose their text, which is
        // centred on the line and could run past the right edge. With a highest frequency of
        // 20000, labels stop below 16000.
        if (tick.labelled && tick.value < axis.highest() * 0.8) {
            p.setPen(kText);
            p.drawText(QRect(x - 30, plot.bottom() + 3, 60, 16), Qt::AlignHCenter | Qt::AlignTop, tick.text);
        }
    }
    p.setPen(kText);
    for (int db = 0; db >= kSpectrumFloorDb; db -= 40) {
        const int y = plot.top() + static_cast<int>(plot.height() * db / kSpectrumFloorDb);
        p.drawText(QRect(r.left(), y - 8, 38, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(db));
    }
}

void paintSpectrum(QPainter& p, const QRect& r, const SignalAnalysis& a, bool sounding) {
    if (!sounding)
        return;
    const QRect plot = spectrumPlot(r);
    for (int c = 0; c < a.channels(); ++c) {
        const std::vector<double>& cells = a.channel(c).spectrum;
        QPainterPath path;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // Each cell is drawn at its middle: with 100 cells on 400 px, the first is at 2 px and
            // the last at 398 px. The cells must be spaced like the axis for the curve to match
            // the ticks.
            const double x = plot.left() + plot.width() * (i + 0.5) / static_cast<double>(cells.size());
            const double level = std::clamp(cells[i], kSpectrumFloorDb, 0.0);
            const double y = plot.top() + plot.height() * level / kSpectrumFloorDb;
            if (i == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        QColor fill = kTrace[c % 2];
        fill.setAlpha(60);
        // The fill needs a closed shape, so a copy of the curve is led down to the bottom corners;
        // the outline drawn later keeps the open path. Only a single channel is filled, several
        // are drawn as lines alone.
        QPainterPath area = path;
        area.lineTo(plot.right(), plot.bottom());
        area.lineTo(plot.left(), plot.bottom());
        area.closeSubpath();
        if (a.channels() == 1)
            p.fillPath(area, fill);
        p.setPen(QPen(kTrace[c % 2], 1.0));
        p.drawPath(path);
    }
}

// Leaves room for the title and channel names above, the dB scale at the right and the two lines
// of readings below.
QRect meterBars(const QRect& r) {
    return r.adjusted(8, 38, -34, -44);
}

// Levels outside the scale stick to its ends: with bars 240 px high, -15 dB lies 60 px below the
// top, and +3 dB lies at the top itself.
int meterY(const QRect& bars, double db) {
    return bars.top() + static_cast<int>(bars.height() * std::clamp(db, kMeterFloorDb, 0.0) / kMeterFloorDb);
}

void paintMeterGround(QPainter& p, const QRect& r, const SignalAnalysis& a) {
    panel(p, r, QStringLiteral("Pegel"));
    const QRect bars = meterBars(r);
    // Needs at least one channel, since the width is divided by their number.
    const int slot = bars.width() / a.channels();
    p.setPen(kGrid);
    for (int db = 0; db >= kMeterFloorDb; db -= 10)
        p.drawLine(bars.left(), meterY(bars, db), bars.right(), meterY(bars, db));
    p.setPen(kText);
    for (int c = 0; c < a.channels(); ++c)
        p.drawText(QRect(bars.left() + slot * c, r.top() + 18, slot, 16), Qt::AlignHCenter,
                   channelName(c, a.channels()));
    for (int db = 0; db >= kMeterFloorDb; db -= 20)
        p.drawText(QRect(r.right() - 30, meterY(bars, db) - 8, 28, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(db));
}

void paintMeter(QPainter& p, const QRect& r, const SignalAnalysis& a, bool sounding) {
    const int channels = a.channels();
    const QRect bars = meterBars(r);
    const int slot = bars.width() / channels;
    const auto yOf = [&](double db) { return meterY(bars, db); };
    for (int c = 0; c < channels; ++c) {
        // Without sound the default levels replace the analysis's values, so the readings of an
        // earlier tone do not stay on the meter.
        const SignalLevels levels = sounding ? a.channel(c).levels : SignalLevels{};
        const QRect column(bars.left() + slot * c + 4, bars.top(), slot - 8, bars.height());
        // Doubling the half rounds an odd width down to an even one, and bar and peak line both
        // use it: 41 px become 40.
        const int half = column.width() / 2;
        // RMS as the bar, peak as the line above it.
        const int floorY = yOf(kMeterFloorDb);
        // A level at the floor draws no bar. The warning colour depends on the peak, not on the
        // RMS that sets the bar's height.
        if (levels.rmsDb > kMeterFloorDb)
            p.fillRect(QRect(column.left(), yOf(levels.rmsDb), half * 2, floorY - yOf(levels.rmsDb)),
                       levels.peakDb > -0.5 ? QColor(235, 80, 60) : kTrace[c % 2]);
        p.setPen(QPen(QColor(255, 240, 120), 2));
        if (levels.peakDb > kMeterFloorDb)
            p.drawLine(column.left(), yOf(levels.peakDb), column.left() + half * 2, yOf(levels.peakDb));
        p.setPen(kText);
        p.drawText(QRect(column.left() - 10, bars.bottom() + 4, column.width() + 20, 16), Qt::AlignHCenter,
                   QStringLiteral("Spitze ") + dbText(levels.peakDb));
        p.drawText(QRect(column.left() - 10, bars.bottom() + 20, column.width() + 20, 16), Qt::AlignHCenter,
                   QStringLiteral("RMS ") + dbText(levels.rmsDb));
    }
}

struct Layout {
    QRect scope, spectrum, meter;
};

// The meter gets its width first and the rest is split 11 to 9 between scope and spectrum. For 800
// x 600 and two channels, the meter is 180 wide from x 616, the left part 608 wide, the scope 325
// high and the spectrum 263 high from y 333, with 4 px gaps.
Layout layoutOf(const QRect& area, int channels) {
    const int meterWidth = std::max(120, 90 * channels);
    const QRect left = area.adjusted(4, 4, -meterWidth - 8, -4);
    const int scopeHeight = left.height() * 11 / 20;
    return {QRect(left.left(), left.top(), left.width(), scopeHeight),
            QRect(left.left(), left.top() + scopeHeight + 4, left.width(), left.height() - scopeHeight - 4),
            QRect(left.right() + 5, area.top() + 4, meterWidth, area.height() - 8)};
}

// A pixel size, not a point size, because the label boxes are fixed in pixels and text that grew
// with the screen's resolution would not fit them.
void setFont(QPainter& p) {
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
}

} // namespace

void SignalViewPainter::paint(QPainter& p, const QRect& area, const SignalAnalysis& analysis, bool sounding) {
    // Panels, grids and labels change only with the size, the rate, the time base and the channels:
    // drawn once into a picture of their own, the traces and bars go on top of it each time.
    const Key key{area.size(), analysis.sampleRate(), analysis.scopeMs(), analysis.channels()};
    // Laid out from the origin, because the picture starts there and the caller's painter is moved
    // to the area's corner before the traces are drawn.
    const Layout layout = layoutOf(QRect(QPoint(0, 0), area.size()), analysis.channels());
    // The null test covers the first call, when no picture exists yet, whatever the key says.
    if (!(key == m_key) || m_ground.isNull()) {
        m_key = key;
        m_ground = QImage(area.size(), QImage::Format_RGB32);
        m_ground.fill(QColor(8, 10, 14));
        // This painter ends with the block, before the picture is drawn; an image should not be
        // read while a painter is still active on it.
        QPainter g(&m_ground);
        setFont(g);
        g.setRenderHint(QPainter::Antialiasing, false);
        paintScopeGround(g, layout.scope, analysis);
        paintSpectrumGround(g, layout.spectrum, analysis);
        paintMeterGround(g, layout.meter, analysis);
    }
    p.drawImage(area.topLeft(), m_ground);
    // The shift, font and render hint set below are undone by the restore at the end, so the
    // caller's painter comes back unchanged.
    p.save();
    p.translate(area.topLeft());
    setFont(p);
    // Smooth lines would cost several times as much as everything else together.
    p.setRenderHint(QPainter::Antialiasing, false);
    paintScope(p, layout.scope, analysis, sounding);
    paintSpectrum(p, layout.spectrum, analysis, sounding);
    paintMeter(p, layout.meter, analysis, sounding);
    p.restore();
}

} // namespace tovin
