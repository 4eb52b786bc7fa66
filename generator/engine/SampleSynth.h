#pragma once

#include "EngineState.h"
#include "ToneFields.h"

#include <cstdint>

namespace tovin {

// Wave-shape helpers.
int sign(double x);
float triangle(float x);

// One new sample value on the scale where full scale is 32767; advances phase and sweep.
std::int32_t nextsample(EngineState& state, bool sweepPage, std::int32_t waveFormIndex);

// The output's fill handler: fills `size` bytes with 16- or 8-bit samples (bits read per buffer).
// Returns false once a non-looping tone's period is over. Never allocates.
bool AudioOut1FillBuffer(EngineState& state, const ToneFields& live, int bitsPerSample, std::uint8_t* buffer,
                         int& size);

} // namespace tovin
