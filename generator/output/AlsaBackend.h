#pragma once

#include "AudioBackend.h"
#include "StreamIdentity.h"

#include <memory>

namespace tovin {

// The sound card through ALSA: a non-blocking PCM whose poll descriptors are watched on the GUI
// thread, so that every buffer's worth of free room leads to one refill there. Underruns are
// recovered without ending the tone and counted (AudioBackend::underrunCount). The device is opened
// and closed on the device worker (AlsaDevice.h), so a sound server that hangs costs a bounded wait.
// A sound server shows the stream as `identity` says (StreamIdentity.h).
std::unique_ptr<AudioBackend> makeAlsaBackend(StreamIdentity identity = {});

} // namespace tovin
