#pragma once

#include <chrono>
#include <functional>

namespace tovin {

// Runs the sound system's blocking calls (opening a device, dropping and closing it) on one worker
// thread, in the order they were handed over. A sound server that stops answering (hung, or
// stopped by a debugger or SIGSTOP) then costs the window a bounded wait instead of its own time
// out of up to a minute: the caller gets on, and the call finishes behind its back.
class DeviceWorker {
public:
    // The process's worker. It lives until the process ends: a call still waiting on a server then
    // holds nobody up.
    static DeviceWorker& instance();

    // Runs `work` on the worker after everything handed over before it and waits up to `wait` for
    // it. True when it finished in time. Otherwise the caller must forget what `work` touches:
    // `late` (if any) runs on the worker once `work` has finished, to release what it acquired.
    // What both capture must outlive them: capture by value.
    bool runWithin(std::function<void()> work, std::function<void()> late, std::chrono::milliseconds wait);

    DeviceWorker(const DeviceWorker&) = delete;
    DeviceWorker& operator=(const DeviceWorker&) = delete;

private:
    DeviceWorker();
    struct State;
    State* m_state; // shared with the detached thread, never freed
};

} // namespace tovin
