#include "StereoFill.h"

#include "EngineMath.h"
#include "WaveForms.h"

#include <algorithm>
#include <cmath>

namespace tovin {

using namespace enginemath;

long double StereoVoice::beatStep() const {
    if (m_right.Fs <= 0)
        return 0.0L;
    return kTwoPi * static_cast<long double>(m_options.beatCentiHz) / (100.0L * m_right.Fs);
}

namespace {

// A noise needs a voice of its own on the right: each ear hears noise of its own, independent of
// the other's.
bool isNoise(const LiveInputs& live) {
    const WaveFormInfo* wave = waveFormWithNumber(live.waveFormIndex);
    return wave && wave->noiseBlock;
}

} // namespace

void StereoVoice::start(const EngineState& left, const StereoOptions& options) {
    m_options = options;
    const std::int64_t limited = m_right.limitedSamples;
    m_right = left;
    m_right.limitedSamples = limited;
    NoiseSeed rightSeed = left.noise.from;
    rightSeed.channel = 1;
    m_right.noise.restart(rightSeed);
    // The right voice's dither is noise of its own, not a copy of the left's.
    m_right.dither.reset();
    m_right.dither.setStream(1);
    m_right.PhaseInc = toDouble(left.PhaseInc + beatStep());
    m_leftIncSeen = left.PhaseInc;
}

// Runs the second voice over the buffer the left voice has just filled, from the left's state
// before that fill (`leftBefore`): the recompute may have changed the tone since the last buffer.
bool StereoVoice::fillRight(const EngineState& leftBefore, const LiveInputs& live, int monoSize) {
    EngineState& r = m_right;
    r.Fs = leftBefore.Fs;
    r.StartRatio = leftBefore.StartRatio;
    r.FinalRatio = leftBefore.FinalRatio;
    r.SweepFactor = leftBefore.SweepFactor;
    r.SampleCount = leftBefore.SampleCount;
    r.ToneSamples = leftBefore.ToneSamples;
    r.PulsesPerSec = leftBefore.PulsesPerSec;
    r.DutyFraction = leftBefore.DutyFraction;
    r.AmpFactor = leftBefore.AmpFactor;
    r.PositiveOffsetOn = leftBefore.PositiveOffsetOn;
    const long double beat = beatStep();
    if (leftBefore.PhaseInc != m_leftIncSeen)
        r.PhaseInc = toDouble(leftBefore.PhaseInc + beat);
    // (inc + beat) x factor + addend' = inc x factor + addend + beat: the difference stays the beat's.
    r.SweepAddend = toSingle(static_cast<long double>(leftBefore.SweepAddend) +
                             beat * (1.0L - static_cast<long double>(leftBefore.SweepFactor)));
    m_restartInc = toDouble(static_cast<long double>(leftBefore.StartRatio) * kTwoPi + beat);

    if (m_scratch.size() < static_cast<std::size_t>(monoSize))
        m_scratch.resize(static_cast<std::size_t>(monoSize));
    const int width = live.format().sampleBytes();
    const int slots = monoSize / width;
    bool more = true;
    // A looping period restarts the step from the start ratio, a float: the right's restart step is
    // set here instead, so the fill runs up to each restart and no further.
    for (int done = 0; done < slots;) {
        std::int64_t n = slots - done;
        const bool restarts = live.loop && r.ToneSamples > 0;
        if (restarts)
            n = std::min<std::int64_t>(
                n, std::max<std::int64_t>(1, static_cast<std::int64_t>(r.ToneSamples) - r.SampleCount));
        int chunk = static_cast<int>(n) * width;
        more = fillBuffer(r, live, m_scratch.data() + static_cast<std::ptrdiff_t>(done) * width, chunk);
        if (restarts && r.SampleCount == 0)
            r.PhaseInc = m_restartInc;
        done += static_cast<int>(n);
        if (chunk < static_cast<int>(n) * width)
            break; // an exact length ended the tone
    }
    // A negative frequency (a tone below a negative beat) runs the phase backwards: keep it in one
    // turn between buffers.
    if (r.Phase < 0.0)
        r.Phase = toDouble(std::fmod(static_cast<long double>(r.Phase), kTwoPi) + kTwoPi);
    return more;
}

bool StereoVoice::fill(EngineState& left, const LiveInputs& live, std::uint8_t* buffer, int& size) {
    const PcmFormat mono = live.format();
    const int width = mono.sampleBytes();
    const int frameBytes = 2 * width;
    const int frames = size > 0 ? size / frameBytes : 0;
    // With the right ear inverted it is the negated left, noise too (a polarity check).
    const bool ownVoice = m_options.beatCentiHz != 0 || (isNoise(live) && !m_options.invertRight);
    const EngineState before = ownVoice ? left : EngineState{};
    int monoSize = frames * width;
    const bool more = fillBuffer(left, live, buffer, monoSize);
    const int heard = std::clamp(monoSize, 0, frames * width) / width;
    m_leftIncSeen = left.PhaseInc;
    if (ownVoice)
        fillRight(before, live, frames * width);

    // Spreads the mono samples into frames from the end backwards: frame i lies at or after mono
    // sample i, so no sample is overwritten before it is read (both are read before the frame is
    // written).
    for (int i = heard - 1; i >= 0; --i) {
        std::uint8_t l[kMaxSampleBytes];
        std::uint8_t r[kMaxSampleBytes];
        mono.copySample(buffer + static_cast<std::ptrdiff_t>(i) * width, l);
        mono.copySample(ownVoice ? m_scratch.data() + static_cast<std::ptrdiff_t>(i) * width : l, r);
        if (m_options.invertRight)
            mono.negate(r);
        if (m_options.route == StereoRoute::Left)
            mono.silence(r);
        else if (m_options.route == StereoRoute::Right)
            mono.silence(l);
        std::uint8_t* frame = buffer + static_cast<std::ptrdiff_t>(i) * frameBytes;
        mono.copySample(l, frame);
        mono.copySample(r, frame + width);
    }
    if (heard < frames) {
        size = heard * frameBytes;
        return more;
    }
    // A size that is not a whole number of frames leaves no stale bytes behind.
    if (size > frames * frameBytes)
        mono.fillSilence(buffer + static_cast<std::ptrdiff_t>(frames) * frameBytes,
                         static_cast<std::size_t>(size - frames * frameBytes));
    return more;
}

} // namespace tovin
