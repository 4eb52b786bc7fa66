#pragma once

// Where each part of the signal view lies and what it writes: the three panels, their plots, the
// meter's bars and readouts, the axes' labels, all as plain geometry that the painter and the
// tests share.
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <vector>

namespace tovin {

class SignalAnalysis;

// A text of the signal view: where it is written, how, and the panel it belongs in.
struct SignalViewText {
    QRect panel;
    QRect box;
    int flags;
    QString text;
};

namespace signal_view {

inline constexpr double kSpectrumFloorDb = -120.0;
inline constexpr double kMeterFloorDb = -60.0;

QFont font();
QString channelName(int channel, int channels);

struct Layout {
    QRect scope, spectrum, meter;
};
Layout layoutOf(const QSize& size, int channels);
// Below the panel's title, right of the level labels, above the time or frequency labels.
QRect plotOf(const QRect& panel);
// Where the spectrum's plot shows a frequency (on its logarithmic axis at `sampleRate`).
int frequencyX(const QRect& plot, int sampleRate, double hz);
QRect meterBars(const QRect& meter);
int meterY(const QRect& bars, double db);
QRect meterColumn(const QRect& bars, int channel, int channels);
// Line 0 the peak, line 1 the RMS.
QRect readoutBox(const QRect& bars, const QRect& column, int line);
// The scope's channel names, drawn over its traces.
QRect channelNameBox(const QRect& plot, int channel);
// "(getriggert)" beside the scope's title.
QRect triggerBox(const QRect& scope, const QFontMetrics& fm);

// What does not move: panel titles, the axes' labels, the meter's channel names and scale.
std::vector<SignalViewText> groundTexts(const Layout& layout, const SignalAnalysis& a,
                                        const QFontMetrics& fm);
// Every text of the picture for `analysis` in `area`, with its panel: the ground's, and those
// written over it (the trigger state, the scope's channel names, the meter's readouts at their
// widest).
std::vector<SignalViewText> texts(const QRect& area, const SignalAnalysis& analysis);

} // namespace signal_view
} // namespace tovin
