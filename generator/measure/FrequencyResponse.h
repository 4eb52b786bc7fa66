#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovin {

// How the magnitude is drawn: as measured, or averaged over a sixth or a third of an octave.
enum class Smoothing { None, SixthOctave, ThirdOctave };
inline constexpr int kSmoothingCount = 3;

// The points of every response: 48 per octave from 20 Hz, and the band's top as the last one.
inline constexpr int kPointsPerOctave = 48;
std::vector<double> responseGrid(double lowest, double highest);

struct FrequencyResponse;

// A response as a measurement tool writes it: frequency, level, phase (the phase may be missing).
struct ReferenceCurve {
    std::vector<double> frequencies;
    std::vector<double> levelDb;
    std::vector<double> phaseDeg; // empty: none known

    static ReferenceCurve of(const FrequencyResponse& response);
    // The level and phase at `frequency`, interpolated on the logarithmic axis; nothing outside.
    std::optional<std::pair<double, double>> at(double frequency) const;
};

// A measured response on the grid. Levels are relative to the stimulus (0 dB: what was played
// arrives unchanged), phases in degrees with the latency taken out (within -180 to 180).
struct FrequencyResponse {
    int sampleRate = 0;
    std::vector<double> frequencies;
    std::vector<double> levelDb;
    std::vector<double> phaseDeg;
    // The level after each kind of smoothing, by Smoothing (None is levelDb again).
    std::array<std::vector<double>, kSmoothingCount> smoothedDb;
    // H2 to H5 against the frequency that made them, in dB relative to the response there (after
    // a sixth of an octave's smoothing); NaN where the harmonic lies above the band.
    std::array<std::vector<double>, 4> harmonicDb;

    std::int64_t latencyFrames = 0;
    double latencyMs() const {
        return sampleRate > 0 ? 1000.0 * static_cast<double>(latencyFrames) / sampleRate : 0;
    }
    // RMS in dBFS of what was recorded before the sweep arrived; -infinity for digital silence,
    // nothing when too little came before it.
    std::optional<double> noiseFloorDb;
    double recordingPeakDb = 0;
    double responseToNoiseDb = 0; // the impulse response's peak above its noise

    // The impulse response around its peak (full scale: the recording's), the first sample
    // `impulseStartMs` from the peak.
    std::vector<double> impulse;
    double impulseStartMs = 0;

    // The harmonic `order` (2 to 5) at `frequency`, in dB relative to the response; NaN when not
    // measured there.
    double harmonicAt(int order, double frequency) const;
    const std::vector<double>& smoothed(Smoothing s) const { return smoothedDb[static_cast<int>(s)]; }

    // Divides `reference` out: levels and phases of the points both have, by interpolation on the
    // logarithmic frequency axis; points outside the reference's range are dropped. The
    // harmonics are relative already and stay.
    void divideBy(const ReferenceCurve& reference);
};

// The CSV: a header line beginning with "#", then "frequency,level,phase" per point, plain numbers
// with a dot.
std::string responseCsv(const FrequencyResponse& response, const std::string& title);
// H2 to H5 as CSV: "frequency,H2,H3,H4,H5" in dB relative to the response; a harmonic above the
// band is an empty field.
std::string distortionCsv(const FrequencyResponse& response, const std::string& title);

// Reads a response or a microphone's calibration: lines of frequency and level (and phase),
// separated by commas, semicolons, tabs or blanks; with semicolons a comma may be the decimal
// mark. Lines that do not begin with a number are headers. Throws std::runtime_error (German
// text) when fewer than two points are read or the frequencies do not rise.
ReferenceCurve parseReferenceCurve(const std::string& text);

// A number as the CSV writes it: fixed, `decimals` after a dot, whatever the locale.
std::string csvNumber(double value, int decimals);
// A number as the program's messages write it: with a decimal comma.
std::string germanNumber(double value, int decimals);

} // namespace tovin
