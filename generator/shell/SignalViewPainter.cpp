/*
 * Draws the signal view in two steps and redraws as little as it can. take turns an analysis into
 * a picture of finished polygons, bars and texts, compares it with the one on screen and returns
 * the rectangle to repaint; paint then draws that picture. Whatever stays still is kept in a
 * background image, rebuilt when size, sample rate, scope time or channel count changes, and
 * pieces of it erase old traces. m_next is the picture to draw, m_shown the one last painted, and
 * m_asked lets paint recognise the repaint that take requested.
 */
#include "SignalViewPainter.h"

#include "AxisLabels.h"
#include "SignalAnalysis.h"
#include "SignalViewLayout.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovin {

using namespace signal_view;

namespace {

const QColor kGround(18, 22, 28);
const QColor kGrid(58, 66, 78);
const QColor kText(205, 212, 222);
// Channels take turns by c % 2, so a third one would have the first one's colour again.
const QColor kTrace[] = {QColor(90, 230, 120), QColor(255, 170, 60)};
const QColor kOver(235, 80, 60);
const QColor kPeak(255, 240, 120);

// The nearest pixel to a coordinate that is never negative here (inside the window), without the
// library call that rounding is: a picture rounds some thousand of them.
int pixel(double coordinate) {
    // The cast drops the fraction: 7.4 gives 7 and 7.6 gives 8. Below zero it would cut towards
    // zero and round wrongly.
    return static_cast<int>(coordinate + 0.5);
}

// `over` laid on `under` at a quarter of its strength.
QColor tinted(const QColor& under, const QColor& over) {
    // Each part moves about 0.235 of the way: red 18 under red 90 becomes 18 + 72 * 0.235, rounded
    // to 35.
    constexpr double kStrength = 60.0 / 255;
    const auto mix = [](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * kStrength)); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()),
                  mix(under.blue(), over.blue()));
}

// The curve's height in each column of the plot, between its points (which lie left to right).
std::vector<int> columnHeights(const QPolygon& curve, const QRect& plot) {
    // One entry per pixel column, indexed by x - plot.left(). The curve must have at least one
    // point, which drawSpectrum checks before the fill.
    std::vector<int> heights(static_cast<std::size_t>(plot.width()));
    int i = 0;
    for (int x = plot.left(); x <= plot.right(); ++x) {
        // x only grows, so i never goes back and the whole curve is walked once.
        while (i + 1 < curve.size() && curve[i + 1].x() < x)
            ++i;
        const QPoint& a = curve[i];
        // At the last point b is the same point as a, and the columns to its right keep its
        // height.
        const QPoint& b = curve[std::min(i + 1, static_cast<int>(curve.size()) - 1)];
        // Left of the first point its height is used. Between two points the line is followed:
        // from (10,100) to (14,80), column 11 gets 100 - 20 * 1 / 4 = 95. That branch runs only
        // with a.x() < x < b.x(), so the divisor is above zero.
        int y = a.y();
        if (x >= b.x())
            y = b.y();
        else if (x > a.x())
            y = a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
        heights[static_cast<std::size_t>(x - plot.left())] = y;
    }
    return heights;
}

// The area under a mono spectrum, tinted with its colour, the grid showing through. Drawn opaque:
// the toolkit blends a colour with transparency on threads of its own, which costs many times as
// much as the whole picture.
void fillUnder(QPainter& p, const QPolygon& curve, const QRect& plot, const QColor& colour,
               const std::vector<int>& frequencyMarks) {
    QPolygon area = curve;
    // Two corners at the plot's bottom close the curve into an area.
    area << QPoint(plot.right(), plot.bottom()) << QPoint(plot.left(), plot.bottom());
    p.setPen(Qt::NoPen);
    p.setBrush(tinted(kGround, colour));
    p.drawPolygon(area);
    p.setBrush(Qt::NoBrush);
    // The opaque fill has covered the grid, so its lines are drawn again in the tinted colour
    // where they lie under the curve.
    p.setPen(tinted(kGrid, colour));
    const std::vector<int> heights = columnHeights(curve, plot);
    const auto heightAt = [&](int x) { return heights[static_cast<std::size_t>(x - plot.left())]; };
    for (int db = 0; db >= kSpectrumFloorDb; db -= 20) {
        // The same formula as in drawGrids, so the tinted line falls exactly on the grid line it
        // continues.
        const int y = plot.top() + static_cast<int>(plot.height() * db / kSpectrumFloorDb);
        int runStart = -1;
        // Runs one column past the plot so that a run reaching the right edge is closed and drawn
        // too.
        for (int x = plot.left(); x <= plot.right() + 1; ++x) {
            // y grows downwards: a smaller height value means that the curve is above this line.
            // The bounds test comes first because there is no height for the extra column.
            const bool under = x <= plot.right() && heightAt(x) < y;
            if (under && runStart < 0) {
                runStart = x;
            } else if (!under && runStart >= 0) {
                p.drawLine(runStart, y, x - 1, y);
                runStart = -1;
            }
        }
    }
    for (const int x : frequencyMarks) {
        // A mark at the axis' end can lie at left + width, one column past the plot, where the
        // height table has no entry.
        if (x < plot.left() || x > plot.right())
            continue;
        const int top = heightAt(x) + 1;
        if (top <= plot.bottom())
            p.drawLine(x, top, x, plot.bottom());
    }
}

} // namespace

// Reads the panels and frequency marks from the members, so take has to set them before it calls
// drawGround.
void SignalViewPainter::drawGrids(QPainter& p) const {
    p.setPen(kGrid);
    const QRect scopePlot = plotOf(m_scopePanel);
    for (int i = 0; i <= 10; ++i) {
        const int x = scopePlot.left() + scopePlot.width() * i / 10;
        p.drawLine(x, scopePlot.top(), x, scopePlot.bottom());
    }
    for (int i = 0; i <= 4; ++i) {
        const int y = scopePlot.top() + scopePlot.height() * i / 4;
        p.drawLine(scopePlot.left(), y, scopePlot.right(), y);
    }
    const QRect spectrumPlot = plotOf(m_spectrumPanel);
    for (int db = 0; db >= kSpectrumFloorDb; db -= 20) {
        const int y = spectrumPlot.top() + static_cast<int>(spectrumPlot.height() * db / kSpectrumFloorDb);
        p.drawLine(spectrumPlot.left(), y, spectrumPlot.right(), y);
    }
    for (const int x : m_frequencyMarks)
        p.drawLine(x, spectrumPlot.top(), x, spectrumPlot.bottom());
    const QRect bars = meterBars(m_meterPanel);
    // Lines every 10 dB, while groundTexts labels every 20.
    for (int db = 0; db >= kMeterFloorDb; db -= 10)
        p.drawLine(bars.left(), meterY(bars, db), bars.right(), meterY(bars, db));
}

// Needs m_key and m_font to be current. The image covers the whole view from its own origin, so a
// rectangle of the view is also the matching rectangle of the image.
void SignalViewPainter::drawGround(const SignalAnalysis& a) {
    const Layout layout = layoutOf(m_key.size, a.channels());
    m_ground = QImage(m_key.size, QImage::Format_RGB32);
    m_ground.fill(QColor(8, 10, 14));
    QPainter g(&m_ground);
    g.setFont(m_font);
    g.setRenderHint(QPainter::Antialiasing, false);
    for (const QRect& panel : {layout.scope, layout.spectrum, layout.meter})
        g.fillRect(panel, kGround);
    drawGrids(g);
    g.setPen(kText);
    for (const SignalViewText& t : groundTexts(layout, a, QFontMetrics(m_font)))
        g.drawText(t.box, t.flags, t.text);
}

QRect SignalViewPainter::take(const QRect& area, const SignalAnalysis& a, bool sounding) {
    // Everything the background depends on. A new input to groundTexts or drawGrids belongs in
    // this key, or an old background stays on screen.
    const Key key{area.size(), a.sampleRate(), a.scopeMs(), a.channels()};
    const Layout layout = layoutOf(area.size(), a.channels());
    if (!(key == m_key) || m_ground.isNull()) {
        m_key = key;
        m_scopePanel = layout.scope;
        m_spectrumPanel = layout.spectrum;
        m_meterPanel = layout.meter;
        m_font = font();
        m_triggerBox = triggerBox(layout.scope, QFontMetrics(m_font));
        const QRect spectrumPlot = plotOf(layout.spectrum);
        const LogFrequencyAxis axis(a.sampleRate());
        m_frequencyMarks.clear();
        for (const AxisTick& tick : frequencyTicks(LogFrequencyAxis::kLowest, axis.highest()))
            m_frequencyMarks.push_back(frequencyX(spectrumPlot, a.sampleRate(), tick.value));
        m_texts.clear();
        drawGround(a);
        // What is on screen has the old geometry and cannot be compared, so the next paint starts
        // over.
        m_shownValid = false;
    }

    Picture picture;
    picture.sounding = sounding;
    // Counts as triggered only if there is sound and every channel has triggered.
    picture.triggered = sounding;
    const QRect scopePlot = plotOf(layout.scope);
    const QRect spectrumPlot = plotOf(layout.spectrum);
    const QRect bars = meterBars(layout.meter);
    for (int c = 0; c < a.channels(); ++c) {
        const ChannelPicture& channel = a.channel(c);
        picture.triggered = picture.triggered && channel.triggered;
        if (sounding) {
            // One point per pixel column is all a screen can show of the trace.
            const std::vector<float>& trace = channel.scope;
            // At most one point per column, and at least two for a very narrow plot, so that
            // points - 1 can divide.
            const int points = std::min(static_cast<int>(trace.size()), std::max(2, scopePlot.width()));
            QPolygon line(points);
            for (int i = 0; i < points; ++i) {
                // Spreads the points evenly over the samples and hits both ends: with 1000 samples
                // and 500 points, point 1 takes sample 2 and point 499 takes sample 999.
                const auto k = static_cast<std::size_t>(static_cast<long>(i) *
                                                        static_cast<long>(trace.size() - 1) / (points - 1));
                const double v = std::clamp(static_cast<double>(trace[k]), -1.0, 1.0);
                // Full scale reaches half the plot's height from the centre; v is subtracted
                // because y grows downwards.
                line.setPoint(i, scopePlot.left() + pixel(scopePlot.width() * double(i) / (points - 1)),
                              pixel(scopePlot.center().y() - v * scopePlot.height() / 2.0));
            }
            picture.scope.push_back(std::move(line));

            const std::vector<double>& cells = channel.spectrum;
            QPolygon curve(static_cast<int>(cells.size()));
            for (std::size_t i = 0; i < cells.size(); ++i) {
                // Keeps the curve in the plot: -60 dB in a plot 240 high lies 120 below the top,
                // and everything under the floor lies on the bottom.
                const double level = std::clamp(cells[i], kSpectrumFloorDb, 0.0);
                // Each point sits in the middle of its cell: with 100 cells over 500 px the first
                // is at 2.5, cut to 2. The curve thus starts a little right of the plot's edge,
                // and columnHeights fills in the columns beside it.
                curve.setPoint(static_cast<int>(i),
                               spectrumPlot.left() +
                                   static_cast<int>(spectrumPlot.width() * (i + 0.5) / cells.size()),
                               spectrumPlot.top() + pixel(spectrumPlot.height() * level / kSpectrumFloorDb));
            }
            picture.spectrum.push_back(std::move(curve));
        }

        // Without sound the channel's own levels are ignored, so the last tone's values do not
        // linger in the meter.
        const SignalLevels levels = sounding ? channel.levels : SignalLevels{};
        const QRect column = meterColumn(bars, c, a.channels());
        Bar bar;
        const int floorY = meterY(bars, kMeterFloorDb);
        // RMS as the bar, peak as the line above it.
        if (levels.rmsDb > kMeterFloorDb)
            bar.rms = QRect(column.left(), meterY(bars, levels.rmsDb), (column.width() / 2) * 2,
                            floorY - meterY(bars, levels.rmsDb));
        // At or below the floor peakY keeps its initial value; drawMeter draws the line only from
        // 0 upwards.
        if (levels.peakDb > kMeterFloorDb)
            bar.peakY = meterY(bars, levels.peakDb);
        // From just below full scale on, the whole bar changes colour in drawMeter.
        bar.over = levels.peakDb > -0.5;
        bar.peakText = QStringLiteral("Spitze ") + decibelText(levels.peakDb);
        bar.rmsText = QStringLiteral("RMS ") + decibelText(levels.rmsDb);
        picture.bars.push_back(std::move(bar));
    }

    // What differs from the screen (not from the last picture taken: that may not have been drawn).
    m_changed = Scope | Spectrum | Meter;
    if (m_shownValid) {
        m_changed = 0;
        if (picture.sounding != m_shown.sounding || picture.triggered != m_shown.triggered ||
            picture.scope != m_shown.scope)
            m_changed |= Scope;
        if (picture.spectrum != m_shown.spectrum)
            m_changed |= Spectrum;
        if (picture.bars != m_shown.bars)
            m_changed |= Meter;
    }
    m_next = std::move(picture);
    // The changed parts are joined into one rectangle, which may also cover parts that did not
    // change. paint leaves those alone and relies on their pixels still being there.
    QRect asked;
    if (!m_shownValid)
        asked = QRect(QPoint(0, 0), area.size());
    if (m_changed & Scope)
        asked |= scopePart();
    if (m_changed & Spectrum)
        asked |= spectrumPart();
    if (m_changed & Meter)
        asked |= meterPart();
    // Kept so that paint can tell this repaint from one that the window system caused.
    m_asked = asked;
    return asked;
}

// A trace's line may fall a pixel beside the point it is drawn to: the parts reach two beyond the
// plot on every side.
QRect SignalViewPainter::scopePart() const {
    // The plot and the line of its title, where "(getriggert)" is written.
    const QRect plot = plotOf(m_scopePanel).adjusted(-2, 0, 3, 3);
    return QRect(plot.left(), m_scopePanel.top(), plot.width(), plot.bottom() - m_scopePanel.top() + 1);
}

QRect SignalViewPainter::spectrumPart() const {
    return plotOf(m_spectrumPanel).adjusted(-2, -2, 3, 3);
}

QRect SignalViewPainter::meterPart() const {
    // The bars, their peak lines (2 px) and the two readouts below them.
    const QRect bars = meterBars(m_meterPanel);
    // The readouts stick out beyond the bars, hence 8 px on each side. The height adds up 2 for
    // the peak line, 4 of gap, 32 for two lines of text and 2 to spare.
    return QRect(bars.left() - 8, bars.top() - 2, bars.width() + 16, bars.height() + 2 + 4 + 32 + 2);
}

void SignalViewPainter::restoreAlong(QPainter& p, const QRect& part, const std::vector<QPolygon>& shown,
                                     const std::vector<QPolygon>& next) const {
    // Strips across the part; each gets its ground back from the highest to the lowest point that
    // a trace reaches in it (a line to the neighbours' points included), with two pixels to spare.
    constexpr int kStrip = 32;
    // Rounded up so that a narrower last strip is counted: a part 100 wide gives 4 strips.
    const int strips = (part.width() + kStrip - 1) / kStrip;
    // The range starts inverted, top above every value and bottom below; a strip that no trace
    // touches stays so and is skipped further down.
    std::vector<int> top(static_cast<std::size_t>(strips), std::numeric_limits<int>::max());
    std::vector<int> bottom(static_cast<std::size_t>(strips), std::numeric_limits<int>::min());
    const auto mark = [&](int x, int y) {
        // Points a little outside the part count for the first or last strip.
        const int s = std::clamp((x - part.left()) / kStrip, 0, strips - 1);
        top[static_cast<std::size_t>(s)] = std::min(top[static_cast<std::size_t>(s)], y);
        bottom[static_cast<std::size_t>(s)] = std::max(bottom[static_cast<std::size_t>(s)], y);
    };
    for (const std::vector<QPolygon>* traces : {&shown, &next})
        for (const QPolygon& trace : *traces)
            for (int i = 0; i < trace.size(); ++i) {
                mark(trace[i].x(), trace[i].y());
                // A segment between two strips passes through both.
                if (i > 0) {
                    // Gives both strips the heights of both ends: from y 40 in one to y 90 in the
                    // next, each is restored from 40 to 90.
                    mark(trace[i].x(), trace[i - 1].y());
                    mark(trace[i - 1].x(), trace[i].y());
                }
            }
    for (int s = 0; s < strips; ++s) {
        if (top[static_cast<std::size_t>(s)] > bottom[static_cast<std::size_t>(s)])
            continue;
        // Two pixels above and two below, both ends included: heights 40 to 90 give a strip from
        // 38 that is 55 high. Clipping to the part protects the neighbouring texts and panels.
        const QRect strip =
            QRect(part.left() + s * kStrip, top[static_cast<std::size_t>(s)] - 2, kStrip,
                  bottom[static_cast<std::size_t>(s)] - top[static_cast<std::size_t>(s)] + 5) &
            part;
        p.drawImage(strip.topLeft(), m_ground, strip);
    }
}

// Laying out a text is done once and kept by its wording. The reference points into the cache,
// which a later call may empty, so use it before asking for the next text.
const QStaticText& SignalViewPainter::staticText(const QString& text) {
    // Readouts change with the level; the texts seen lately are enough to keep.
    if (m_texts.size() > 512)
        m_texts.clear();
    auto it = m_texts.find(text);
    if (it == m_texts.end()) {
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        // Prepared with the font that paint sets on the painter; with another one the layout would
        // have to be made again.
        laid.prepare(QTransform(), m_font);
        it = m_texts.emplace(text, std::move(laid)).first;
    }
    return it->second;
}

// The box only places the text; it is neither wrapped nor clipped, and it starts at the box's top
// whatever the vertical flags say. right() is the last pixel inside, hence the + 1: a box from 10,
// 76 wide, puts a text 40 wide at 46.
void SignalViewPainter::write(QPainter& p, const QRect& box, int flags, const QString& text) {
    const QStaticText& laid = staticText(text);
    const QSizeF size = laid.size();
    double x = box.left();
    if (flags & Qt::AlignHCenter)
        x = box.left() + (box.width() - size.width()) / 2;
    else if (flags & Qt::AlignRight)
        x = box.right() + 1 - size.width();
    p.drawStaticText(QPointF(std::round(x), box.top()), laid);
}

void SignalViewPainter::drawScope(QPainter& p) {
    const QRect plot = plotOf(m_scopePanel);
    const int channels = m_key.channels;
    p.setPen(kText);
    if (m_next.sounding)
        write(p, m_triggerBox, Qt::AlignLeft,
              m_next.triggered ? QStringLiteral("(getriggert)") : QStringLiteral("(freilaufend)"));
    else
        write(p, QRect(plot.left(), plot.center().y() - 8, plot.width(), 16), Qt::AlignHCenter,
              QStringLiteral("Kein Signal"));
    // Without sound take adds no polygons, so only "Kein Signal" is drawn.
    for (std::size_t c = 0; c < m_next.scope.size(); ++c) {
        p.setPen(QPen(kTrace[c % 2], 1.0)); // at most 1 px: the fast cosmetic stroker
        p.drawPolyline(m_next.scope[c]);
    }
    // Each channel's name in its trace's colour.
    if (channels > 1 && m_next.sounding)
        for (int c = 0; c < channels; ++c) {
            p.setPen(kTrace[c % 2]);
            write(p, channelNameBox(plot, c), Qt::AlignRight, channelName(c, channels));
        }
}

void SignalViewPainter::drawSpectrum(QPainter& p) {
    const QRect plot = plotOf(m_spectrumPanel);
    for (std::size_t c = 0; c < m_next.spectrum.size(); ++c) {
        const QPolygon& curve = m_next.spectrum[c];
        // Only a single channel is filled; with several, each opaque area would cover the curves
        // drawn before it. The fill comes before the line, which stays visible on its edge.
        if (m_key.channels == 1 && !curve.isEmpty())
            fillUnder(p, curve, plot, kTrace[c % 2], m_frequencyMarks);
        p.setPen(QPen(kTrace[c % 2], 1.0));
        p.drawPolyline(curve);
    }
}

void SignalViewPainter::drawMeter(QPainter& p) {
    const QRect bars = meterBars(m_meterPanel);
    for (std::size_t c = 0; c < m_next.bars.size(); ++c) {
        const Bar& bar = m_next.bars[c];
        const QRect column = meterColumn(bars, static_cast<int>(c), m_key.channels);
        // An RMS level at or below the floor leaves the rectangle empty.
        if (!bar.rms.isEmpty())
            p.fillRect(bar.rms, bar.over ? kOver : kTrace[c % 2]);
        if (bar.peakY >= 0) {
            p.setPen(QPen(kPeak, 2));
            // Rounded down to an even width as in take, so line and bar end together; drawn after
            // the bar, it stays visible on it.
            p.drawLine(column.left(), bar.peakY, column.left() + (column.width() / 2) * 2, bar.peakY);
        }
        p.setPen(kText);
        write(p, readoutBox(bars, column, 0), Qt::AlignHCenter, bar.peakText);
        write(p, readoutBox(bars, column, 1), Qt::AlignHCenter, bar.rmsText);
    }
}

void SignalViewPainter::paint(QPainter& p, const QRegion& dirty) {
    // Before the first take there is neither a background nor a picture.
    if (m_ground.isNull())
        return;
    p.setFont(m_font);
    // Smooth lines would cost several times as much as everything else together.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Drawing only the differences is right only when the region is exactly the one take asked
    // for. After an uncovered window or a merged repaint, the old pixels cannot be relied on and
    // everything is drawn again.
    const bool incremental = m_shownValid && !m_asked.isEmpty() && dirty == QRegion(m_asked);
    if (!incremental) {
        for (const QRect& r : dirty)
            p.drawImage(r.topLeft(), m_ground, r);
        drawScope(p);
        drawSpectrum(p);
        drawMeter(p);
    } else {
        if (m_changed & Scope) {
            const QRect part = scopePart();
            // When the state changes, or there is no sound, the text changes or stands in the
            // middle of the plot, where strips along the traces would miss it. The whole part gets
            // its background back.
            if (m_next.sounding != m_shown.sounding || m_next.triggered != m_shown.triggered ||
                !m_next.sounding) {
                p.drawImage(part.topLeft(), m_ground, part);
            } else {
                restoreAlong(p, part, m_shown.scope, m_next.scope);
                // The texts over the traces are written anew on their ground, not over themselves.
                std::vector<QRect> boxes{m_triggerBox & part};
                if (m_key.channels > 1)
                    for (int c = 0; c < m_key.channels; ++c)
                        boxes.push_back(channelNameBox(plotOf(m_scopePanel), c) & part);
                // Restoring these boxes also cuts the new picture's place clear of old trace
                // pixels; drawScope then draws traces first and channel names over them.
                for (const QRect& box : boxes)
                    p.drawImage(box.topLeft(), m_ground, box);
            }
            drawScope(p);
        }
        if (m_changed & Spectrum) {
            // Below the lowest point of both curves a mono plot is filled before and after, and
            // the fill is opaque, so painting it again there changes nothing.
            restoreAlong(p, spectrumPart(), m_shown.spectrum, m_next.spectrum);
            drawSpectrum(p);
        }
        if (m_changed & Meter) {
            // The readouts change along with the bars, so the meter is restored whole.
            p.drawImage(meterPart().topLeft(), m_ground, meterPart());
            drawMeter(p);
        }
    }
    // Copied, not moved: a repaint without a new take draws m_next again.
    m_shown = m_next;
    m_shownValid = true;
    m_changed = 0;
    // With no request left, a repaint before the next take is drawn in full.
    m_asked = QRect();
}

} // namespace tovin
