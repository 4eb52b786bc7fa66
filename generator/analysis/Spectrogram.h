#pragma once

#include "PcmFormat.h"
#include "Spectrum.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace tovin {

// The spectrogram of a whole render: columns of levels (dBFS) over the logarithmic frequency axis,
// one per half block of sound, gathered while the render runs. A long render merges neighbouring
// columns (keeping the louder level), so its memory stays bounded whatever the length.
class Spectrogram {
public:
    static constexpr int kRows = 240;
    static constexpr int kMaxColumns = 4096;

    explicit Spectrogram(int sampleRate);

    // Interleaved PCM as the output plays it; the first channel is drawn.
    void addPcm(const std::uint8_t* data, int bytes, const PcmFormat& format);
    void addSamples(std::span<const float> samples);
    void addSilence(std::int64_t samples);
    // The sound has ended: the last part block is analysed too.
    void finish();

    int sampleRate() const { return m_rate; }
    std::int64_t samples() const { return m_samples; }
    double durationSeconds() const { return static_cast<double>(m_samples) / m_rate; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    // Levels of column `c`, kRows of them, lowest frequency first.
    const std::vector<float>& column(int c) const { return m_columns[static_cast<std::size_t>(c)]; }
    double secondsPerColumn() const;

    // The picture: time across, frequency up, level as colour, with axes, labels and a colour scale.
    QImage picture(const QString& title, QSize size = QSize(960, 480)) const;
    // Where the levels are drawn within a picture of `size`.
    static QRect plotArea(QSize size);
    // The colour of a level; brighter for louder, from black at -100 dBFS to near white at 0 dBFS.
    static QRgb levelColour(double dbfs);
    static constexpr double kFloorDb = -100.0;

private:
    void analyseBlock();
    void pushColumn(std::vector<float> column);

    int m_rate;
    Spectrum m_spectrum;
    LogFrequencyAxis m_axis;
    LogCellMap m_cellMap;
    int m_hop;
    std::vector<float> m_pending; // sound not yet analysed, at most one block
    std::int64_t m_samples = 0;
    std::vector<std::vector<float>> m_columns;
    int m_hopsPerColumn = 1;      // grows as columns are merged
    std::vector<float> m_partial; // the column being gathered
    int m_partialHops = 0;
    std::vector<float> m_decoded;
    std::vector<double> m_cells;
};

// The spectrogram picture as PNG bytes; empty when it could not be encoded.
QByteArray spectrogramPng(const Spectrogram& spectrogram, const QString& title);

// Writes the spectrogram picture as PNG in place of `path` (replaceFile); false and `error`, a
// message naming the file, when it cannot be written.
bool writeSpectrogramPng(const Spectrogram& spectrogram, const QString& title, const QString& path,
                         QString& error);

} // namespace tovin
