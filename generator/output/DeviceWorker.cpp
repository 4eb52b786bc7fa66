/*
 * Runs blocking calls one after another on a single detached thread, so a caller waits only as
 * long as it chooses. runWithin queues a job and sleeps until the loop marks it done or time runs
 * out. One mutex decides which of the two comes first.
 */
#include "DeviceWorker.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace tovin {

namespace {

struct Job {
    std::function<void()> work;
    std::function<void()> late;
    bool done = false;
    bool abandoned = false;
};

} // namespace

struct DeviceWorker::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Job>> jobs;

    void loop() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs unlocked, so callers can still queue jobs and time out while a call hangs.
            job->work();
            bool abandoned = false;
            {
                std::lock_guard lock(mutex);
                job->done = true;
                abandoned = job->abandoned;
            }
            // Callers and the loop wait on the same variable; notify_one could wake the wrong one.
            changed.notify_all();
            if (abandoned && job->late)
                job->late();
        }
    }
};

DeviceWorker& DeviceWorker::instance() {
    // Never destroyed: the thread may still be inside a call when the process ends.
    static DeviceWorker* worker = new DeviceWorker;
    return *worker;
}

DeviceWorker::DeviceWorker() : m_state(new State) {
    std::thread([state = m_state] { state->loop(); }).detach();
}

bool DeviceWorker::runWithin(std::function<void()> work, std::function<void()> late,
                             std::chrono::milliseconds wait) {
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->late = std::move(late);
    std::unique_lock lock(m_state->mutex);
    m_state->jobs.push_back(job);
    m_state->changed.notify_all();
    if (m_state->changed.wait_for(lock, wait, [&job] { return job->done; }))
        return true;
    // Still under the lock, so the loop sees this mark before it sets done and then runs late. The
    // job may even start after this return, so its functions must own what they use.
    job->abandoned = true;
    return false;
}

} // namespace tovin
