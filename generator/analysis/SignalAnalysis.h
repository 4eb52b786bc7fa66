#pragma once

#include "PlayedSignal.h"
#include "SignalLevels.h"
#include "Spectrum.h"

#include <memory>
#include <vector>

namespace tovin {

// What the signal view shows of one channel at one moment.
struct ChannelPicture {
    std::vector<float> scope;     // the oscilloscope's trace, evenly over scopeMs, from the trigger on
    bool triggered = false;       // false: no rising zero crossing was found, the trace runs free
    std::vector<double> spectrum; // dBFS per cell of the logarithmic axis, lowest first
    SignalLevels levels;          // over the last 100 ms
};

// The signal view's analysis, without any drawing: from the sound heard now, per channel, the
// triggered oscilloscope trace, the spectrum on the logarithmic axis and the levels. The time base
// follows the tone: the shortest of 1, 2, 5, 10, 20, 50 or 100 ms that shows four periods.
class SignalAnalysis {
public:
    static constexpr int kScopePoints = 1024;

    SignalAnalysis(const PlayedSignal& signal, int spectrumCells);

    // Analyses the sound at the play position now.
    void update();

    int channels() const { return static_cast<int>(m_pictures.size()); }
    int sampleRate() const { return m_rate; }
    double scopeMs() const { return m_scopeMs; }
    const ChannelPicture& channel(int c) const { return m_pictures[static_cast<std::size_t>(c)]; }

    // The time base for a tone of `periodSamples` at `sampleRate` (no period: 20 ms).
    static double timeBaseMs(double periodSamples, int sampleRate);

private:
    const PlayedSignal& m_signal;
    int m_cells;
    int m_rate = 0;
    double m_scopeMs = 20;
    std::unique_ptr<Spectrum> m_spectrum;
    LogCellMap m_cellMap;
    std::vector<ChannelPicture> m_pictures;
    std::vector<float> m_block;
};

} // namespace tovin
