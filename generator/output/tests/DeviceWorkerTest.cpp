// The device worker: blocking calls run in the order handed over, a caller waits no longer than it
// said, and what a late call acquired is released once it finishes.
#include "DeviceWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace tovin;
using namespace std::chrono_literals;

namespace {

// A call that blocks until released, as one to a server that does not answer.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(10ms);
    return done();
}

} // namespace

TEST(DeviceWorker, ACallThatAnswersInTimeRunsOnceAndItsReleaseNever) {
    auto log = std::make_shared<std::string>();
    auto where = std::make_shared<std::thread::id>();
    const bool inTime = DeviceWorker::instance().runWithin(
        [log, where] {
            *log += "work;";
            *where = std::this_thread::get_id();
        },
        [log] { *log += "late;"; }, 5s);
    EXPECT_TRUE(inTime);
    EXPECT_EQ(*log, "work;");
    EXPECT_NE(*where, std::this_thread::get_id()) << "the blocking call ran on the caller's thread";
}

// A hung call costs the caller its wait only; the calls behind it wait their turn (a device must be
// closed before it is opened again) and, if late as well, are released in order once the first
// returns.
TEST(DeviceWorker, HungCallsCostTheCallerItsWaitAndAreReleasedInOrderWhenTheyReturn) {
    auto gate = std::make_shared<Gate>();
    auto log = std::make_shared<std::string>();
    auto logMutex = std::make_shared<std::mutex>();
    const auto note = [log, logMutex](const char* text) {
        std::lock_guard lock(*logMutex);
        *log += text;
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(DeviceWorker::instance().runWithin(
        [gate, note] {
            gate->wait();
            note("close;");
        },
        {}, 100ms));
    EXPECT_FALSE(
        DeviceWorker::instance().runWithin([note] { note("open;"); }, [note] { note("release;"); }, 100ms));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 5s);
    {
        std::lock_guard lock(*logMutex);
        EXPECT_EQ(*log, "") << "nothing behind the hung call ran";
    }

    gate->release();
    EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(*logMutex);
        return *log == "close;open;release;";
    })) << *log;
    // The worker is free again.
    std::atomic<bool> ran = false;
    EXPECT_TRUE(DeviceWorker::instance().runWithin([&ran] { ran = true; }, {}, 5s));
    EXPECT_TRUE(ran);
}
