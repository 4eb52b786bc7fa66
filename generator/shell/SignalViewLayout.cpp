/*
 * Computes the geometry and the fixed wording of the signal view without painting anything. A size
 * and a channel count give three panels, each panel gives its plot or bars, and labels are placed
 * from those, so a changed margin moves everything derived from it. The functions keep no state.
 * Positions count from the view's top left corner, and the painter calls the same functions, which
 * keeps grid lines and labels on the same pixels.
 */
#include "SignalViewLayout.h"

#include "AxisLabels.h"
#include "SignalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovin::signal_view {

namespace {

constexpr int kGap = 6; // between two labels of an axis
// The widest readout the meter writes (a level of 16 bits reaches -96 dB; silence reads "-∞").
const QString kWidestLevel = QStringLiteral("-120,0");

// Four significant digits with a decimal comma: 12.5 becomes "12,5 ms".
QString msText(double ms) {
    return QString::number(ms, 'g', 4).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" ms");
}

// The labels of an axis below a plot, left to right: each centred on its mark and moved inside the
// plot's width (the first starts at its left edge, the last ends at the panel's right edge). The
// first and the last are always written; one between them only where it runs into neither the
// one before nor the last.
void bottomLabels(std::vector<SignalViewText>& out, const QRect& panel, const QRect& plot,
                  const std::vector<std::pair<int, QString>>& marks, const QFontMetrics& fm) {
    // The box is centred on the mark, then pushed inside. std::clamp needs its lower bound not
    // above its upper one, so the panel must have room for the label right of the plot's left
    // edge.
    const auto box = [&](const std::pair<int, QString>& mark) {
        const int width = fm.horizontalAdvance(mark.second) + 2;
        return QRect(std::clamp(mark.first - width / 2, plot.left(), panel.right() - 2 - width),
                     plot.bottom() + 3, width, 16);
    };
    if (marks.empty())
        return;
    // The last label's place is fixed first, because the ones between have to leave room for it.
    const QRect last = box(marks.back());
    // The smallest int lets the first label pass the distance test, and adding kGap to it cannot
    // overflow.
    int lastRight = std::numeric_limits<int>::min();
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const QRect b = box(marks[i]);
        const bool isLast = i + 1 == marks.size();
        // With a label ending at pixel 100, lastRight is 101 and the next may start at 107, which
        // leaves six free pixels. The i > 0 test exempts the first label from making room for the
        // last.
        if (!isLast && (b.left() < lastRight + kGap || (i > 0 && b.right() + kGap > last.left())))
            continue;
        out.push_back({panel, b, Qt::AlignHCenter | Qt::AlignTop, marks[i].second});
        lastRight = b.right() + 1;
    }
}

// The box is 16 px high around y and 38 px wide. The plot begins 44 px from the panel's edge, so
// six pixels stay free between the number and the plot.
void levelLabel(std::vector<SignalViewText>& out, const QRect& panel, int y, const QString& text) {
    out.push_back({panel, QRect(panel.left(), y - 8, 38, 16), Qt::AlignRight | Qt::AlignVCenter, text});
}

} // namespace

QFont font() {
    QFont font;
    font.setPixelSize(11);
    return font;
}

// `channel` counts from 0 but the name from 1: channel 2 of 4 is "Kanal 3".
QString channelName(int channel, int channels) {
    if (channels == 1)
        return QStringLiteral("Mono");
    if (channels == 2)
        return channel == 0 ? QStringLiteral("Links") : QStringLiteral("Rechts");
    return QStringLiteral("Kanal %1").arg(channel + 1);
}

// The meter takes its width first and the other two panels share the rest, 11/20 of the height for
// the scope. For 800 x 408 and two channels the meter is 200 wide, the left part 588 x 400, the
// scope 220 high and the spectrum 176, with 4 px between them.
Layout layoutOf(const QSize& size, int channels) {
    const QRect area(QPoint(0, 0), size);
    const int meterWidth = std::max(130, 100 * channels);
    const QRect left = area.adjusted(4, 4, -meterWidth - 8, -4);
    const int scopeHeight = left.height() * 11 / 20;
    return {QRect(left.left(), left.top(), left.width(), scopeHeight),
            QRect(left.left(), left.top() + scopeHeight + 4, left.width(), left.height() - scopeHeight - 4),
            QRect(left.right() + 5, area.top() + 4, meterWidth, area.height() - 8)};
}

QRect plotOf(const QRect& panel) {
    return panel.adjusted(44, 26, -10, -22);
}

int frequencyX(const QRect& plot, int sampleRate, double hz) {
    return plot.left() +
           static_cast<int>(std::lround(LogFrequencyAxis(sampleRate).position(hz) * plot.width()));
}

// The margins hold what is written around the bars: title and channel names above, the dB scale on
// the right, two readout lines below. Changing one means checking the boxes in groundTexts and
// readoutBox.
QRect meterBars(const QRect& meter) {
    return meter.adjusted(8, 38, -34, -44);
}

// Both the level and the floor are negative, so the quotient is positive and grows downwards: -15
// dB in bars 200 high gives 200 * -15 / -60 = 50 below the top. Levels outside the scale stick to
// its ends.
int meterY(const QRect& bars, double db) {
    return bars.top() + static_cast<int>(bars.height() * std::clamp(db, kMeterFloorDb, 0.0) / kMeterFloorDb);
}

// Each channel gets an equal slot with 4 px free on both sides; bars 158 wide with two channels
// give slots of 79 and columns of 71. `channels` must not be 0.
QRect meterColumn(const QRect& bars, int channel, int channels) {
    const int slot = bars.width() / channels;
    return QRect(bars.left() + slot * channel + 4, bars.top(), slot - 8, bars.height());
}

// Ten pixels wider than the column on each side, since the text needs more room than the bar.
QRect readoutBox(const QRect& bars, const QRect& column, int line) {
    return QRect(column.left() - 10, bars.bottom() + 4 + 16 * line, column.width() + 20, 16);
}

std::vector<SignalViewText> groundTexts(const Layout& layout, const SignalAnalysis& a,
                                        const QFontMetrics& fm) {
    std::vector<SignalViewText> out;
    const auto title = [&](const QRect& panel, const QString& text) {
        out.push_back({panel, panel.adjusted(6, 2, -6, 0), Qt::AlignLeft | Qt::AlignTop, text});
    };

    const QRect& scope = layout.scope;
    const QRect scopePlot = plotOf(scope);
    title(scope, QStringLiteral("Oszilloskop"));
    const QString levels[] = {QStringLiteral("+1"), QStringLiteral("0"), QStringLiteral("-1")};
    for (int i = 0; i < 3; ++i)
        levelLabel(out, scope, scopePlot.top() + scopePlot.height() * i / 2, levels[i]);
    // Every second mark, or every fifth where their texts would not fit.
    const int widest = fm.horizontalAdvance(msText(a.scopeMs())) + 2 + kGap;
    // Every second mark leaves a fifth of the plot for each text, measured on the full sweep time.
    // Both steps divide 10, so the right end always gets its mark.
    const int step = scopePlot.width() / 5 >= widest ? 2 : 5;
    std::vector<std::pair<int, QString>> times;
    for (int i = 0; i <= 10; i += step)
        times.emplace_back(scopePlot.left() + scopePlot.width() * i / 10, msText(a.scopeMs() * i / 10));
    bottomLabels(out, scope, scopePlot, times, fm);

    const QRect& spectrum = layout.spectrum;
    const QRect spectrumPlot = plotOf(spectrum);
    title(spectrum, QStringLiteral("Spektrum (dBFS)"));
    for (int db = 0; db >= kSpectrumFloorDb; db -= 40)
        levelLabel(out, spectrum,
                   spectrumPlot.top() + static_cast<int>(spectrumPlot.height() * db / kSpectrumFloorDb),
                   QString::number(db));
    const LogFrequencyAxis axis(a.sampleRate());
    std::vector<std::pair<int, QString>> frequencies;
    for (const AxisTick& tick : frequencyTicks(LogFrequencyAxis::kLowest, axis.highest()))
        if (tick.labelled)
            frequencies.emplace_back(frequencyX(spectrumPlot, a.sampleRate(), tick.value), tick.text);
    bottomLabels(out, spectrum, spectrumPlot, frequencies, fm);

    const QRect& meter = layout.meter;
    const QRect bars = meterBars(meter);
    title(meter, QStringLiteral("Pegel"));
    // The same slot width as in meterColumn, which centres each name over its bar.
    const int slot = bars.width() / a.channels();
    for (int c = 0; c < a.channels(); ++c)
        out.push_back({meter, QRect(bars.left() + slot * c, meter.top() + 18, slot, 16), Qt::AlignHCenter,
                       channelName(c, a.channels())});
    for (int db = 0; db >= kMeterFloorDb; db -= 20)
        out.push_back({meter, QRect(meter.right() - 30, meterY(bars, db) - 8, 28, 16),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(db)});
    return out;
}

QRect channelNameBox(const QRect& plot, int channel) {
    return QRect(plot.right() - 80, plot.top() + 2 + 14 * channel, 76, 14);
}

// Measures the same word that groundTexts writes as the scope's title and starts 12 px after it;
// the two strings have to change together.
QRect triggerBox(const QRect& scope, const QFontMetrics& fm) {
    const int x = scope.left() + 6 + fm.horizontalAdvance(QStringLiteral("Oszilloskop")) + 12;
    return QRect(x, scope.top() + 2, scope.right() - 6 - x, 16);
}

// Only the size of `area` counts; its position is not added to the boxes.
std::vector<SignalViewText> texts(const QRect& area, const SignalAnalysis& a) {
    const QFontMetrics fm(font());
    const Layout layout = layoutOf(area.size(), a.channels());
    std::vector<SignalViewText> out = groundTexts(layout, a, fm);
    const QRect scopePlot = plotOf(layout.scope);
    out.push_back({layout.scope, triggerBox(layout.scope, fm), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("(freilaufend)")});
    if (a.channels() > 1)
        for (int c = 0; c < a.channels(); ++c)
            out.push_back(
                {layout.scope, channelNameBox(scopePlot, c), Qt::AlignRight, channelName(c, a.channels())});
    const QRect bars = meterBars(layout.meter);
    for (int c = 0; c < a.channels(); ++c) {
        const QRect column = meterColumn(bars, c, a.channels());
        out.push_back({layout.meter, readoutBox(bars, column, 0), Qt::AlignHCenter,
                       QStringLiteral("Spitze ") + kWidestLevel});
        out.push_back({layout.meter, readoutBox(bars, column, 1), Qt::AlignHCenter,
                       QStringLiteral("RMS ") + kWidestLevel});
    }
    return out;
}

} // namespace tovin::signal_view
