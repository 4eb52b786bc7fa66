#pragma once

#include "EngineState.h"
#include "SampleSynth.h"
#include "StereoOptions.h"

#include <cstdint>
#include <vector>

namespace tovin {

// The two-channel fill. The left channel is the mono fill's output, unchanged; the right channel is
// a copy of it (route and polarity need nothing else) or, with a beat or a noise (not inverted), the
// output of a second voice, whose noise is its own (the two ears' noises are independent): its own engine
// state run through the same fill, so pulses, edges, glides and band limits apply to it exactly as to the
// left. The second voice's step is the left's plus the beat's, worked out in extended precision from the
// left's step whenever the left's changes; a sweep keeps that difference constant (the addend makes up for
// the factor) and a looping period restarts it from the same sum. Its phase runs on by itself from there: it
// never takes on the left's rounding.
class StereoVoice {
public:
    // Starts afresh at switch-on, after the left voice's state was set up for playing.
    void start(const EngineState& left, const StereoOptions& options);
    const StereoOptions& options() const { return m_options; }

    // Fills `size` bytes of interleaved frames (left, right) and returns what the mono fill
    // returns; a size the mono fill lowers is lowered to the same number of whole frames. Allocates
    // only when a beat needs a larger buffer than before.
    bool fill(EngineState& left, const LiveInputs& live, std::uint8_t* buffer, int& size);

    // The second voice's state (tests read its phase and step).
    const EngineState& right() const { return m_right; }

private:
    bool fillRight(const EngineState& leftBefore, const LiveInputs& live, int monoSize);
    long double beatStep() const;

    StereoOptions m_options;
    EngineState m_right;
    double m_leftIncSeen = 0.0; // the left's step after the last fill: a change is a recompute
    double m_restartInc = 0.0;  // the right's step when a looping period starts again
    std::vector<std::uint8_t> m_scratch;
};

} // namespace tovin
