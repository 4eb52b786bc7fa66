#pragma once

#include <QString>

#include <vector>

namespace tovin {

// A mark on an axis: where (in the axis' own unit) and, when labelled, its text.
struct AxisTick {
    double value;
    bool labelled;
    QString text;
};

// 10, 20, 50, 100 ... Hz up to `highest`: every decade labelled ("10 Hz", "1 kHz"), the steps
// between marked, 20 and 50 labelled too.
std::vector<AxisTick> frequencyTicks(double lowest, double highest);
// Round times from 0 to `seconds`, at most about ten, labelled in seconds with a decimal comma.
std::vector<AxisTick> timeTicks(double seconds);
// A frequency as the axes write it: "440 Hz", "1 kHz", "2,5 kHz".
QString frequencyText(double hz);
// A level as the meter writes it, to a tenth of a dB with a decimal comma: "-3,0", "0,0" (a level
// that rounds to zero has no sign: full scale at 16 bits is -0.0003 dB), "-∞" for silence.
QString decibelText(double db);

} // namespace tovin
