#pragma once

#include "EngineState.h"
#include "PcmFormat.h"
#include "SignalOptions.h"
#include "ToneFields.h"
#include "WaveShapes.h"

#include <cstdint>

namespace tovin {

// One new sample value on the scale where full scale is 32767; advances phase and sweep. The steps of
// the straightforward fill for one sample, as a function of its own.
std::int32_t nextsample(EngineState& state, bool sweepPage, std::int32_t waveFormIndex);

// The live inputs of the sample path. The fill runs whole on the GUI thread, so nothing can change
// them in the middle of a buffer: they are read once per buffer.
struct LiveInputs {
    std::int32_t waveFormIndex = 0;
    bool loop = false;
    bool sweepPage = false;
    SampleEncoding encoding = SampleEncoding::Signed16; // the output's, as the fill writes it
    SignalOptions signal;

    // The samples of one channel, as every fill writes them.
    PcmFormat format() const {
        const PcmFormat mono(encoding, 1);
        return signal.dither ? mono.withDither(signal.seed) : mono;
    }
};

LiveInputs readLiveInputs(const ToneFields& fields, SampleEncoding encoding);

// The straightforward fill: nextsample for every slot, everything in extended precision. It stays
// as the reference the fast fill is held to, sample for sample.
bool fillBufferReference(EngineState& state, const LiveInputs& live, std::uint8_t* buffer, int& size);

// The fast fill: the same bytes and the same state afterwards as fillBufferReference, with the wave
// shapes computed in double precision over blocks of samples (see FastWave.h). Never allocates.
bool fillBuffer(EngineState& state, const LiveInputs& live, std::uint8_t* buffer, int& size);

// The output's fill handler: fills `size` bytes with samples of the output's encoding (read per
// buffer). Returns false once a non-looping tone's period is over. Never allocates.
bool AudioOut1FillBuffer(EngineState& state, const ToneFields& live, SampleEncoding encoding,
                         std::uint8_t* buffer, int& size);

} // namespace tovin
