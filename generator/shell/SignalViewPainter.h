#pragma once

#include <QRect>

class QPainter;

namespace tovin {

class SignalAnalysis;

// Draws the signal view into `area`: the oscilloscope above, the spectrum below it and the level
// meter at the right, one trace and one pair of bars per channel, with German labels. `sounding`
// false: the output is silent, which the view says.
void paintSignalView(QPainter& p, const QRect& area, const SignalAnalysis& analysis, bool sounding);

} // namespace tovin
