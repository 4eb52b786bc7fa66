#include "TemporaryFiles.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace tovin {

namespace {

// Signals that end the process by default: Ctrl+C, a kill, a closed terminal end it with 128 + the
// signal; the others end it as the signal itself would, once the files are gone.
constexpr int kStatusSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kOtherEndings[] = {SIGQUIT,   SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,   SIGXCPU,
                                 SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT, SIGSYS,
                                 SIGABRT,   SIGBUS,  SIGFPE,  SIGILL,  SIGSEGV,   SIGTRAP};

// Every ending signal the process catches (the real-time ones too), as a signal set.
sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kStatusSignals)
        sigaddset(&set, signal);
    for (int signal : kOtherEndings)
        sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&set, signal);
    return set;
}

struct Slot {
    std::atomic<bool> used{false};
    std::atomic<bool> taken{false}; // claimed by add() before the path is complete
    char path[PATH_MAX] = {};
};
std::array<Slot, 8> g_slots;

void removeAll() {
    for (Slot& slot : g_slots)
        if (slot.used.load(std::memory_order_acquire))
            ::unlink(slot.path);
}

void endWithStatus(int signal) {
    removeAll();
    ::_exit(128 + signal);
}

// The signal's own action follows once the handler returns (it is blocked meanwhile): the process
// ends by it, with a core where it dumps one, and a fault that recurs finds the default action.
void endBySignal(int signal) {
    removeAll();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Catches `signal` with `handler` while its action is the default one: a signal that is ignored
// (nohup, a background job) or handled by someone else (a profiler, a sanitizer) is left alone.
void catchIfDefault(int signal, void (*handler)(int), const sigset_t& blocked) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
        return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = blocked;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

namespace temporary_files {

int add(const std::string& path) {
    if (path.size() >= PATH_MAX)
        return -1;
    for (std::size_t i = 0; i < g_slots.size(); ++i) {
        bool expected = false;
        if (!g_slots[i].taken.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
        // Released after the copy, so a handler that sees used also sees the whole path.
        g_slots[i].used.store(true, std::memory_order_release);
        return static_cast<int>(i);
    }
    return -1;
}

void forget(int slot) {
    if (slot < 0 || slot >= static_cast<int>(g_slots.size()))
        return;
    // used goes first: once taken is clear, another add() may fill the slot, and a late store
    // would hide its path.
    g_slots[static_cast<std::size_t>(slot)].used.store(false, std::memory_order_release);
    g_slots[static_cast<std::size_t>(slot)].taken.store(false, std::memory_order_release);
}

SignalBlock::SignalBlock() {
    const sigset_t block = endingSignals();
    pthread_sigmask(SIG_BLOCK, &block, &m_old);
}

SignalBlock::~SignalBlock() {
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}

} // namespace temporary_files

void endOnSignalsRemovingTemporaryFiles() {
    const sigset_t blocked = endingSignals();
    for (int signal : kStatusSignals)
        catchIfDefault(signal, endWithStatus, blocked);
    for (int signal : kOtherEndings)
        catchIfDefault(signal, endBySignal, blocked);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        catchIfDefault(signal, endBySignal, blocked);
    // An exit() from anywhere (a library giving up) passes here too.
    static bool atExit = std::atexit(removeAll) == 0;
    (void)atExit;
}

} // namespace tovin
