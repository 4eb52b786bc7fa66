#pragma once

#include "EngineState.h"
#include "SampleSynth.h"

#include <cstdint>

namespace tovin {

// The fill with the clean-signal options of `live.signal`: raised-cosine edges at the start, the
// natural end and each pulse, level changes that glide, exact lengths (the last buffer is shorter:
// `size` is lowered to what the tone has) and band-limited square and triangle. fillBuffer hands
// over to it only when an option is on. Never allocates.
bool fillBufferClean(EngineState& state, const LiveInputs& live, std::uint8_t* buffer, int& size);

} // namespace tovin
