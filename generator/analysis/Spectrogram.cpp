/*
 * Turns a stream of sound into spectrogram columns while it arrives. PCM, float samples and
 * silence all pass through addSamples, which fills m_pending up to one block. Each full block is
 * transformed, gathered into kRows cells and handed to pushColumn, which keeps the louder level
 * per row until m_hopsPerColumn blocks have made a column. finish belongs after the last sound,
 * since it pads the part block with silence and stores the column still being gathered.
 */
#include "Spectrogram.h"

#include <algorithm>

namespace tovin {

// m_cellMap and m_hop read m_spectrum's size, so m_spectrum must stay declared before them. At 48
// kHz sizeFor gives 4096, so a block is 2048 samples and the hop 1024: 21.3 ms per column at
// first.
Spectrogram::Spectrogram(int sampleRate)
    : m_rate(std::max(1, sampleRate)), m_spectrum(Spectrum::sizeFor(m_rate) / 2), m_axis(m_rate),
      m_cellMap(m_rate, m_spectrum.size(), kRows), m_hop(m_spectrum.size() / 2) {}

double Spectrogram::secondsPerColumn() const {
    return static_cast<double>(m_hop) * m_hopsPerColumn / m_rate;
}

void Spectrogram::addPcm(const std::uint8_t* data, int bytes, const PcmFormat& format) {
    m_decoded.clear();
    format.appendChannel(data, static_cast<std::size_t>(std::max(bytes, 0)), 0, m_decoded);
    addSamples(m_decoded);
}

void Spectrogram::addSamples(std::span<const float> samples) {
    m_samples += static_cast<std::int64_t>(samples.size());
    const auto block = static_cast<std::size_t>(m_spectrum.size());
    while (!samples.empty()) {
        const std::size_t take = std::min(samples.size(), block - m_pending.size());
        m_pending.insert(m_pending.end(), samples.begin(),
                         samples.begin() + static_cast<std::ptrdiff_t>(take));
        samples = samples.subspan(take);
        if (m_pending.size() == block)
            analyseBlock();
    }
}

void Spectrogram::addSilence(std::int64_t samples) {
    static const std::vector<float> zeros(8192, 0.0f);
    while (samples > 0) {
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(samples, static_cast<std::int64_t>(zeros.size())));
        addSamples(std::span<const float>(zeros.data(), n));
        samples -= static_cast<std::int64_t>(n);
    }
}

// A full block leaves its second half, already analysed, in m_pending, so only more than m_hop
// samples there call for another block.
void Spectrogram::finish() {
    // The part block after the last full one, padded with silence.
    if (m_pending.size() > static_cast<std::size_t>(m_hop)) {
        m_pending.resize(static_cast<std::size_t>(m_spectrum.size()), 0.0f);
        analyseBlock();
    }
    if (m_partialHops > 0) {
        m_columns.push_back(m_partial);
        m_partialHops = 0;
    }
}

void Spectrogram::analyseBlock() {
    m_cellMap.apply(m_spectrum.analyse(m_pending), m_cells);
    pushColumn(std::vector<float>(m_cells.begin(), m_cells.end()));
    // Half a block overlaps the next one.
    m_pending.erase(m_pending.begin(), m_pending.begin() + m_hop);
}

void Spectrogram::pushColumn(std::vector<float> column) {
    if (m_partialHops == 0)
        m_partial = std::move(column);
    else
        for (std::size_t r = 0; r < m_partial.size(); ++r)
            m_partial[r] = std::max(m_partial[r], column[r]);
    if (++m_partialHops < m_hopsPerColumn)
        return;
    m_columns.push_back(std::move(m_partial));
    m_partial.clear();
    m_partialHops = 0;
    if (static_cast<int>(m_columns.size()) < kMaxColumns)
        return;
    // Full: every two columns become one, and from now on each column gathers twice the sound.
    std::vector<std::vector<float>> merged;
    // kMaxColumns is even, so no column is left over: 4096 become 2048. m_partialHops is 0 here,
    // so no column is gathered under two different hop counts.
    merged.reserve(m_columns.size() / 2 + 1);
    for (std::size_t c = 0; c + 1 < m_columns.size(); c += 2) {
        std::vector<float> both = std::move(m_columns[c]);
        for (std::size_t r = 0; r < both.size(); ++r)
            both[r] = std::max(both[r], m_columns[c + 1][r]);
        merged.push_back(std::move(both));
    }
    m_columns = std::move(merged);
    m_hopsPerColumn *= 2;
}

} // namespace tovin
