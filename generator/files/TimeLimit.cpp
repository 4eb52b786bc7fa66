/*
 * Runs work on its own thread and waits for a done flag under a time limit, then joins or detaches
 * the thread.
 */
#include "TimeLimit.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tovin {

bool runWithin(std::chrono::milliseconds limit, std::function<void()> work) {
    struct State {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
    };
    // Shared with the worker, because an abandoned one still locks the mutex after this call has
    // returned.
    auto state = std::make_shared<State>();
    std::thread worker([state, work = std::move(work)] {
        work();
        const std::lock_guard lock(state->mutex);
        state->done = true;
        state->finished.notify_all();
    });
    std::unique_lock lock(state->mutex);
    if (state->finished.wait_for(lock, limit, [&state] { return state->done; })) {
        lock.unlock();
        worker.join();
        return true;
    }
    worker.detach();
    return false;
}

} // namespace tovin
