#pragma once

#include <string>

namespace tovin {

// How the sound server shows our stream in its mixer: the program's name and icon, and the role
// ("test") that lets it treat a test tone as one. Empty fields are left to the sound server.
struct StreamIdentity {
    std::string applicationName;
    std::string mediaRole; // PulseAudio's spelling: "test", "music", ...
    std::string iconName;
};

// ALSA's plugins for PulseAudio and PipeWire make their connection when a device is opened and
// take properties only from the environment: this puts `identity` there (PULSE_PROP_*, read by
// libpulse, which a PulseAudio server and PipeWire's pipewire-pulse both take; PIPEWIRE_ALSA, read by
// PipeWire's own ALSA plugin). A property the user has set in any of those variables or in
// PIPEWIRE_PROPS wins, and calling it again changes nothing. The ALSA output calls it before each
// open, on the GUI thread, while the device worker that reads the environment is idle.
void announceStream(const StreamIdentity& identity);

} // namespace tovin
