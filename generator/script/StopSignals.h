#pragma once

namespace tovin {

// Ctrl+C and SIGTERM for the commands that play through the sound card: noted through a pipe that
// the event loop watches, since a handler may do no more than write to it.
// False (errno set) when they cannot be caught.
bool catchStopSignals();
// The pipe's end to watch: readable once a stop signal has come.
int stopSignalPipe();
// The first stop signal that came, 0 while none has.
int caughtStopSignal();
// Empties the pipe, so that its watcher is not woken again for the same signals.
void drainStopSignalPipe();

} // namespace tovin
