#pragma once

#include <optional>
#include <string>

class QLabel;

namespace tovin {

struct FieldReadouts;
struct TfrmGeneratorUi;

// The main window's readouts: labels beside the level (dBFS, RMS, the calibrated meter's unit),
// beside the constant frequency and both sweep ends (the note), and below the ON/OFF switch (the time
// left of a tone that does not loop). They lie where the window has room, so no control moves; each
// is named for screen readers with its value, and a readout with nothing to say is hidden.
class WindowReadouts {
public:
    explicit WindowReadouts(TfrmGeneratorUi& ui);

    void show(const FieldReadouts& readouts);
    // "noch 0:42"; nothing: hidden.
    void showTimeLeft(const std::optional<double>& seconds);

    QLabel* lblPeak = nullptr;
    QLabel* lblRms = nullptr;
    QLabel* lblMeter = nullptr;
    QLabel* lblConstantNote = nullptr;
    QLabel* lblStartNote = nullptr;
    QLabel* lblEndNote = nullptr;
    QLabel* lblTimeLeft = nullptr;
};

} // namespace tovin
