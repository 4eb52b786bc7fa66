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

// From now on every signal that would end the process removes every registered temporary file
// (such as a render's half-written WAV beside its target) first: SIGINT, SIGTERM and SIGHUP then
// end it with status 128 + the signal, as shells report it; the others (SIGQUIT, SIGPIPE, SIGALRM,
// SIGXCPU, SIGABRT, a fault, the user and real-time signals, ...) end it as the signal itself
// would. A signal whose action is not the default one (ignored, as under nohup or for a background
// job, or handled by someone else) is left as it is; so is SIGXFSZ, which a writer ignores to get
// its error instead. An exit() removes them too. Only SIGKILL (and a power loss) can leave one.
// For programs without an event loop to end in an orderly way.
void endOnSignalsRemovingTemporaryFiles();

} // namespace tovin
