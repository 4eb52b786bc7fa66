#pragma once

#include "HeadlessGenerator.h"
#include "SettingsStore.h"
#include "StreamIdentity.h"

namespace tovin {

// tovinator --play SCRIPT.tns [OPTIONS]
// Plays the script through the sound card (ALSA) without a display, on the same headless
// generator as --render, in real time: each line is printed on standard output as it starts,
// messages go to standard error. A "pause" line waits for Enter when standard input is a terminal
// that does not carry the script. SIGINT and SIGTERM stop the sound at once.
// `argv[1]` is "--play". Creates a QCoreApplication when none exists.
// Exit status as --render: 0 when the script ended normally, 1 when it ended with an error or
// cannot be read, 2 for a bad command line; 130 after SIGINT, 143 after SIGTERM.
// The sound server shows the stream as `identity` says.
int runPlayCommand(int argc, char** argv, const StreamIdentity& identity = {});

// The stored output settings as the headless generator takes them; every value at its default
// when an index lies outside its list, as the window does at start-up.
HeadlessSettings headlessSettingsFrom(const StoredSettings& stored);

// The device of --device: a name the window's device list shows stands for its ALSA name, the
// list's first item for the system's default; anything else is an ALSA name as it is.
std::string alsaDeviceFor(const std::string& name);

} // namespace tovin
