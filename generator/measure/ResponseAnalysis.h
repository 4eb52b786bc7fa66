#pragma once

#include "FrequencyResponse.h"
#include "SweepStimulus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovin {

// One channel of what was recorded while (or after) the stimulus played.
struct Recording {
    std::vector<double> samples; // full scale 1.0
    int sampleRate = 0;
    // The largest value the recording's format holds: a sample there may have been clipped.
    double clipLevel = 32767.0 / 32768.0;
    // Frames recorded before the stimulus began to play (0 for a recording of the stimulus file).
    std::int64_t playbackStart = 0;
};

// A response, or why there is none (a German sentence for the user).
struct AnalysisOutcome {
    std::optional<FrequencyResponse> response;
    std::string refusal;
};

// The exponential-sweep measurement: the recording deconvolved by the sweep's regularised inverse
// filter (FFTW) gives the impulse response; its peak is the arrival, the latency; a window around
// it gives the magnitude and phase, windows at L ln n before it the harmonics H2 to H5.
// Refused, with the reason: a recording too short for the sweep, a silent one, one that reaches
// its format's full scale (clipped), one without the sweep in it, one that starts after the sweep
// began or ends before the response has decayed.
AnalysisOutcome analyseRecording(const Recording& recording, const SweepStimulus& stimulus);

// The memory an analysis of `recordFrames` against a sweep of `sweepFrames` needs, in bytes (an
// upper bound).
std::uint64_t analysisBytes(std::int64_t recordFrames, std::int64_t sweepFrames);

} // namespace tovin
