#include "SignalAnalysis.h"

#include "ScopeTrigger.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace tovin {

SignalAnalysis::SignalAnalysis(const PlayedSignal& signal, int spectrumCells)
    : m_signal(signal), m_cells(spectrumCells), m_pictures(1) {}

double SignalAnalysis::timeBaseMs(double periodSamples, int sampleRate) {
    constexpr double steps[] = {1, 2, 5, 10, 20, 50, 100};
    if (periodSamples <= 0 || sampleRate <= 0)
        return 20;
    // A 1000 Hz tone at 48000 Hz has 48 samples per period, so four periods last 4 ms and the 5 ms
    // step is chosen.
    const double fourPeriodsMs = 4000.0 * periodSamples / sampleRate;
    for (const double ms : steps)
        if (ms >= fourPeriodsMs)
            return ms;
    return steps[std::size(steps) - 1];
}

void SignalAnalysis::update() {
    const int rate = m_signal.sampleRate() > 0 ? m_signal.sampleRate() : 48000;
    if (rate != m_rate || !m_spectrum) {
        m_rate = rate;
        // The Kaiser window: a clean tone looks clean, and equal tones alike, wherever they fall.
        m_spectrum = std::make_unique<Spectrum>(Spectrum::sizeFor(rate), SpectrumWindow::Kaiser16);
        m_cellMap = LogCellMap(rate, m_spectrum->size(), m_cells);
    }
    m_pictures.resize(static_cast<std::size_t>(std::max(1, m_signal.channels())));
    const int search = rate / 10; // a period of the lowest frequency shown, 10 Hz
    const int levelSamples = rate / 10;
    for (int c = 0; c < channels(); ++c) {
        ChannelPicture& picture = m_pictures[static_cast<std::size_t>(c)];

        // The time base from the first channel's tone, the same for all.
        const int longest = static_cast<int>(std::lround(100.0 * rate / 1000.0));
        m_signal.latest(c, search + longest, m_block);
        const std::span<const float> block(m_block);
        if (c == 0)
            m_scopeMs =
                timeBaseMs(crossingPeriod(block.last(static_cast<std::size_t>(search))).value_or(0), rate);
        const double span = m_scopeMs * rate / 1000.0;
        // The trace ends at the play position at the latest: it starts at a crossing before that.
        const double latestStart = static_cast<double>(block.size()) - 1 - span;
        const std::optional<double> trigger = risingZeroCrossing(block, latestStart, search);
        picture.triggered = trigger.has_value();
        const double start = trigger.value_or(latestStart);
        picture.scope.resize(kScopePoints);
        for (int i = 0; i < kScopePoints; ++i)
            picture.scope[static_cast<std::size_t>(i)] =
                sampleAt(block, start + span * i / (kScopePoints - 1));

        picture.levels = measureLevels(block.last(static_cast<std::size_t>(levelSamples)));

        m_signal.latest(c, m_spectrum->size(), m_block);
        m_cellMap.applyPower(m_spectrum->analysePower(m_block), picture.spectrum);
    }
}

} // namespace tovin
