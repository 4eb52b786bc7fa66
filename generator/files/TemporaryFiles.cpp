/*
 * Keeps the paths of temporary files in a fixed table and unlinks them when a signal ends the
 * process. add() claims a slot and publishes its path, forget() gives it back, and the handler
 * installed by endOnSignalsRemovingTemporaryFiles() walks the table with async-signal-safe calls.
 * SignalBlock holds the same signals back.
 */
#include "TemporaryFiles.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace tovin {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct Slot {
    std::atomic<bool> used{false};
    std::atomic<bool> taken{false}; // claimed by add() before the path is complete
    char path[PATH_MAX] = {};
};
std::array<Slot, 8> g_slots;

void onSignal(int signal) {
    for (Slot& slot : g_slots)
        if (slot.used.load(std::memory_order_acquire))
            ::unlink(slot.path);
    ::_exit(128 + signal);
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
    sigset_t block;
    sigemptyset(&block);
    for (int signal : kSignals)
        sigaddset(&block, signal);
    pthread_sigmask(SIG_BLOCK, &block, &m_old);
}

SignalBlock::~SignalBlock() {
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}

} // namespace temporary_files

void endOnSignalsRemovingTemporaryFiles() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Keeps a second of these signals from interrupting the removal.
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace tovin
