#pragma once

#include <string>

#include <signal.h>

namespace tovin {

// The temporary files that must not outlive the process, kept where a signal handler can reach
// them (a fixed table, no allocation).
namespace temporary_files {

// Registers `path`; returns its slot, or -1 when the table is full or the path too long.
int add(const std::string& path);
// Forgets the slot (the file has been renamed or removed). -1 is ignored.
void forget(int slot);
// Blocks the signals that remove the files while a file is renamed or removed and forgotten, so
// that a handler never removes a name that already stands for the finished file.
class SignalBlock {
public:
    SignalBlock();
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t m_old;
};

} // namespace temporary_files

// From now on SIGINT, SIGTERM and SIGHUP end the process with status 128 + the signal, as shells
// report it, after removing every registered temporary file (such as a render's half-written WAV
// beside its target). For programs without an event loop to end in an orderly way.
void endOnSignalsRemovingTemporaryFiles();

} // namespace tovin
