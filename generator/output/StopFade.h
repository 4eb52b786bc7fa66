#pragma once

#include "AudioBackend.h"

#include <cstddef>
#include <cstdint>

namespace tovin {

// The fade of a stop: `frames` whole frames of `format` at `data`, scaled in place by a falling
// raised cosine that reaches silence on the last of them, so the sound ends without a step.
// Every sample fades towards the format's zero line.
void fadeOutFrames(std::uint8_t* data, std::size_t frames, const AudioFormat& format);

// The frames of a fade of `ms` milliseconds at `rate` frames per second (0 when either is 0).
std::size_t fadeFramesFor(int ms, int rate);

} // namespace tovin
