#pragma once

#include "AudioBackend.h"

#include <cstdint>

namespace tovin {

// Hears what the output plays, as it is heard: each buffer is handed over when the one before it
// has played (the first at Start), so a listener sees the queued sound only once it sounds. Calls
// arrive on the GUI thread; with no tap set the output copies nothing.
class PlaybackTap {
public:
    virtual ~PlaybackTap() = default;

    // `size` bytes of whole frames in `format` begin to sound now; `data` is valid during the call.
    virtual void playing(const std::uint8_t* data, int size, const AudioFormat& format) = 0;
    // The output has stopped: nothing sounds any more.
    virtual void stopped() = 0;
};

} // namespace tovin
