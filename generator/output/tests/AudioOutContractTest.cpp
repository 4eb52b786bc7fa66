// The buffered output's contract, played through the offline sink.
#include "AudioOut.h"
#include "EventLoop.h"
#include "OfflineSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace tovin;
using tovin::test::runUntil;

namespace {

// An output on an offline sink whose fill handler writes its call number into every byte and
// answers from a script of results (true once the script is used up, unless `endless` is false).
struct Rig {
    // Declared before `out`, because members are initialized in declaration order and `out` is
    // built around this pointer. The unique_ptr takes over ownership, so the Rig only looks
    // through it and must not delete it.
    OfflineSink* sink = new OfflineSink;
    AudioOut out{std::unique_ptr<AudioBackend>(sink)};
    std::vector<bool> results;
    // The answer to each fill beyond the script. Left true, the handler never runs out of data, so
    // such a test ends by StopAtOnce or a failure; set to false, the output ends by itself.
    bool afterScript = true;
    std::vector<int> fillSizes;
    int starts = 0;
    int stops = 0;
    // True only while Start is on the stack, so that the handlers below can tell a direct call
    // from one made later by the event loop.
    bool inStart = false;
    bool notifiedInsideStart = false;

    explicit Rig(std::vector<bool> script = {}, int buffers = 2, int size = 4096)
        : results(std::move(script)) {
        test::app();
        out.setNumBuffers(buffers);
        out.setBufferSize(size);
        out.setFrameRate(44100);
        out.setQuantization(16);
        // The call number is taken before the size is recorded, so it counts from 0 and indexes
        // the script: with {true, false}, call 0 answers true, call 1 false and call 2
        // `afterScript`. The lambdas capture `this`, so a Rig has to stay where it was built.
        out.OnFillBuffer = [this](std::uint8_t* buffer, int& s) {
            const int call = static_cast<int>(fillSizes.size());
            fillSizes.push_back(s);
            std::memset(buffer, call, static_cast<std::size_t>(s));
            return call < static_cast<int>(results.size()) ? results[static_cast<std::size_t>(call)]
                                                           : afterScript;
        };
        out.OnStart = [this] {
            ++starts;
            // Or-ed in, so one early call stays recorded whatever follows.
            notifiedInsideStart |= inStart;
        };
        out.OnStop = [this] {
            ++stops;
            notifiedInsideStart |= inStart;
        };
    }

    bool start() {
        inStart = true;
        const bool ok = out.Start();
        inStart = false;
        return ok;
    }

    // Call numbers of the buffers played, one per buffer.
    std::vector<int> playedCalls() const {
        std::vector<int> calls;
        const auto& bytes = sink->playedBytes();
        // A fill writes one value into its whole buffer, so the first byte identifies it. The step
        // is the constructor's default size: a test with another buffer size can't use this.
        for (std::size_t i = 0; i < bytes.size(); i += 4096)
            calls.push_back(bytes[i]);
        return calls;
    }

    bool waitForStop(int count = 1) {
        // More stops than asked for satisfy this too, so tests that need exactly one check `stops`
        // afterwards.
        return runUntil([&] { return stops >= count; }, 5000);
    }
};

} // namespace

TEST(AudioOutContract, StartFillsEveryBufferBeforeReturningAndNotifiesAfterwards) {
    // Two good fills for the two buffers and false for every refill: the output plays both and
    // stops without being told to.
    Rig rig({true, true});
    rig.afterScript = false;
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.fillSizes, (std::vector<int>{4096, 4096}));
    EXPECT_TRUE(rig.out.Active());
    EXPECT_EQ(rig.starts, 0) << "OnStart must wait for the event loop";
    EXPECT_EQ(rig.sink->openedFormat().rate, 44100);
    EXPECT_EQ(rig.sink->openedFormat().channels, 1);
    EXPECT_EQ(rig.sink->openedFormat().bits(), 16);
    EXPECT_EQ(rig.sink->openedDevice(), "default");
    EXPECT_EQ(rig.sink->openedBufferBytes(), 4096);
    EXPECT_EQ(rig.sink->openedNumBuffers(), 2);

    ASSERT_TRUE(rig.waitForStop());
    EXPECT_EQ(rig.starts, 1);
    EXPECT_EQ(rig.stops, 1);
    EXPECT_FALSE(rig.notifiedInsideStart);
    EXPECT_FALSE(rig.out.Active());
    EXPECT_FALSE(rig.sink->isOpen());
}

TEST(AudioOutContract, FirstFillFalseFailsButTheOpenedDeviceStillNotifies) {
    Rig rig({false, true});
    EXPECT_FALSE(rig.start());
    EXPECT_EQ(rig.out.ErrorMessage(), "There must be at least one filled buffer");
    EXPECT_FALSE(rig.out.Active());
    EXPECT_EQ(rig.fillSizes.size(), 1u) << "only the first fill decides";
    ASSERT_TRUE(rig.waitForStop());
    // Start returned false, yet OnStart and OnStop both arrive, because the device had been opened
    // before the fill was asked for.
    EXPECT_EQ(rig.starts, 1);
    EXPECT_TRUE(rig.sink->playedBytes().empty());
    EXPECT_FALSE(rig.notifiedInsideStart);
}

TEST(AudioOutContract, FailedOpenReportsTheSystemTextAndNotifiesNothing) {
    Rig rig;
    rig.sink->failNextOpen("Connection refused");
    EXPECT_FALSE(rig.start());
    EXPECT_EQ(rig.out.ErrorMessage(), "Connection refused");
    EXPECT_FALSE(rig.out.Active());
    // No fill was requested, which shows that the device is opened before the handler is first
    // called.
    EXPECT_TRUE(rig.fillSizes.empty());
    test::drainEvents();
    // Both counters only grow, so a sum of 0 means that neither handler ran.
    EXPECT_EQ(rig.starts + rig.stops, 0);
    // The next start opens normally.
    EXPECT_TRUE(rig.start());
    rig.out.StopAtOnce();
}

TEST(AudioOutContract, StartWhileOpenIsRefused) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    EXPECT_FALSE(rig.start());
    EXPECT_EQ(rig.out.ErrorMessage(), "Wave output device is already open");
    EXPECT_TRUE(rig.out.Active());
    // The refusal comes before the backend is asked to open again, and the running playback is
    // left as it was.
    EXPECT_EQ(rig.sink->openCount(), 1);
    rig.out.StopAtOnce();
}

// Which buffers are heard for a script of fill results (2 buffers): the first round whole, later
// only the refills that said true; the output ends once no true buffer is left in play.
TEST(AudioOutContract, OnlyTrueRefillsArePlayedAfterTheFirstRound) {
    struct Case {
        std::vector<bool> script;
        std::vector<int> played;
        int fills;
    };
    // In the last case calls 0 and 1 are the first round, and refill 2 is true and heard. Refill 3
    // is false and skipped, but buffer 2 is still in play, so its end brings refill 4, which is
    // heard. Refill 5 is false with nothing left in play: six fills, four buffers heard.
    const Case cases[] = {
        {{true, false}, {0, 1}, 4},       // second result ignored in the first round
        {{true, true, false}, {0, 1}, 4}, // buffer 0's refill false, buffer 1's too
        {{true, true, true, false, true}, {0, 1, 2, 4}, 6},
    };
    for (const Case& c : cases) {
        Rig rig(c.script);
        rig.afterScript = false;
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.waitForStop());
        EXPECT_EQ(rig.playedCalls(), c.played);
        EXPECT_EQ(static_cast<int>(rig.fillSizes.size()), c.fills);
        EXPECT_EQ(rig.stops, 1);
        EXPECT_FALSE(rig.out.Active());
    }
}

TEST(AudioOutContract, StopAtOnceDropsWhatIsQueued) {
    Rig rig({}, 3);
    ASSERT_TRUE(rig.start());
    // Waiting for the first of three buffers to play makes sure the stop arrives mid-playback,
    // with an endless handler that would otherwise go on supplying data.
    ASSERT_TRUE(runUntil([&] { return rig.sink->playedBytes().size() >= 4096; }, 5000));
    const std::size_t playedAtStop = rig.sink->playedBytes().size();
    const std::size_t fillsAtStop = rig.fillSizes.size();
    rig.out.StopAtOnce();
    EXPECT_FALSE(rig.out.Active());
    EXPECT_EQ(rig.stops, 0) << "OnStop is posted, not called";
    ASSERT_TRUE(rig.waitForStop());
    // Events still waiting after OnStop get their chance to run here, so a late buffer or refill
    // would show in the counts below.
    test::drainEvents();
    EXPECT_EQ(rig.sink->playedBytes().size(), playedAtStop);
    EXPECT_EQ(rig.fillSizes.size(), fillsAtStop);
    EXPECT_EQ(rig.stops, 1);
    rig.out.StopAtOnce(); // not open: nothing happens
    test::drainEvents();
    EXPECT_EQ(rig.stops, 1);
}

TEST(AudioOutContract, BufferSizeIsWholeFramesAndAtLeast512Bytes) {
    struct Case {
        int requested, bits;
        bool stereo;
        int expected;
    };
    // Sizes are rounded down to whole frames: 1001 at 24 bits mono has 3-byte frames, so 333 * 3 =
    // 999; 1030 at 16 bits stereo has 4-byte frames, so 257 * 4 = 1028. At 8 bits mono a frame is
    // one byte and 4097 stays.
    const Case cases[] = {
        {64536, 16, false, 64536}, {4096, 8, false, 4096}, {100, 16, false, 512},  {511, 8, false, 512},
        {4097, 16, false, 4096},   {4097, 8, false, 4097}, {1001, 24, false, 999}, {1030, 16, true, 1028},
    };
    for (const Case& c : cases) {
        Rig rig({true, true});
        rig.afterScript = false;
        rig.out.setQuantization(c.bits);
        rig.out.setStereo(c.stereo);
        rig.out.setBufferSize(c.requested);
        EXPECT_EQ(rig.out.bufferSize(), c.expected) << c.requested << " at " << c.bits;
        ASSERT_TRUE(rig.start());
        EXPECT_EQ(rig.fillSizes.front(), c.expected);
        ASSERT_TRUE(rig.waitForStop());
        EXPECT_EQ(static_cast<int>(rig.sink->playedBytes().size()), 2 * c.expected);
    }
}

TEST(AudioOutContract, SettingsAreLimited) {
    Rig rig;
    // Values out of range are moved to the nearest limit, not refused: 2 to 4 buffers here, 8 to
    // 24 bits below.
    const std::pair<int, int> buffers[] = {{1, 2}, {2, 2}, {4, 4}, {5, 4}};
    for (auto [set, expected] : buffers) {
        rig.out.setNumBuffers(set);
        EXPECT_EQ(rig.out.numBuffers(), expected);
    }
    const std::pair<int, int> bits[] = {{0, 8}, {8, 8}, {16, 16}, {24, 24}, {32, 24}};
    for (auto [set, expected] : bits) {
        rig.out.setQuantization(set);
        EXPECT_EQ(rig.out.quantization(), expected);
    }
}

TEST(AudioOutContract, HandlerMayPlayFewerBytesButOnlyWholeFrames) {
    Rig rig;
    int calls = 0;
    rig.out.OnFillBuffer = [&](std::uint8_t* buffer, int& size) {
        std::memset(buffer, 7, static_cast<std::size_t>(size));
        // `size` goes in as the room in the buffer and comes back as the bytes to play. Frames are
        // 2 bytes here, so of 1001 only 1000 are played, in each of the three buffers answered
        // with true.
        size = 1001;
        return ++calls <= 3;
    };
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForStop());
    EXPECT_EQ(rig.sink->playedBytes().size(), 3u * 1000u);
}

TEST(AudioOutContract, QueueFailureOnLaterBufferPlaysWhatWasQueued) {
    Rig rig({}, 3);
    // Queue calls count from 0, so buffer 0 is accepted and the next one fails. The handler would
    // supply data for ever; it is the failure that ends this playback.
    rig.sink->failQueueFrom(1, "Input/output error");
    ASSERT_TRUE(rig.start()) << "a later buffer failing still starts";
    EXPECT_EQ(rig.out.ErrorMessage(), "Input/output error");
    ASSERT_TRUE(rig.waitForStop());
    EXPECT_EQ(rig.playedCalls(), std::vector<int>{0});
    EXPECT_EQ(rig.fillSizes.size(), 3u) << "no more data is asked for";

    // With the very first buffer refused nothing can play, so Start itself fails; the device was
    // open, so the notifications still come.
    Rig first({}, 2);
    first.sink->failQueueFrom(0, "Input/output error");
    EXPECT_FALSE(first.start());
    EXPECT_EQ(first.out.ErrorMessage(), "Input/output error");
    EXPECT_FALSE(first.out.Active());
    ASSERT_TRUE(first.waitForStop());
    EXPECT_EQ(first.starts, 1);
}

TEST(AudioOutContract, StopFromInsideTheFillHandlerEndsAtOnce) {
    Rig rig;
    int calls = 0;
    rig.out.OnFillBuffer = [&](std::uint8_t*, int&) {
        // Calls 1 and 2 fill the two buffers inside Start, so the third is the first refill, made
        // from the event loop. It still returns true after stopping, and that answer must bring
        // neither another fill nor a second OnStop.
        if (++calls == 3)
            rig.out.StopAtOnce();
        return true;
    };
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForStop());
    test::drainEvents();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(rig.stops, 1);
    EXPECT_FALSE(rig.out.Active());
}

TEST(AudioOutContract, OfflineSinkHandsOverEachPlayedBufferInOrder) {
    // The other tests get this from Rig's constructor; this one builds its output by hand, to give
    // the sink a callback.
    test::app();
    std::vector<std::vector<std::uint8_t>> played;
    auto* sink =
        new OfflineSink([&](const std::uint8_t* data, int size) { played.emplace_back(data, data + size); });
    AudioOut out{std::unique_ptr<AudioBackend>(sink)};
    out.setNumBuffers(3);
    out.setBufferSize(512);
    int calls = 0;
    bool stopped = false;
    out.OnStop = [&] { stopped = true; };
    out.OnFillBuffer = [&](std::uint8_t* buffer, int& size) {
        std::memset(buffer, calls, static_cast<std::size_t>(size));
        // The buffer is filled before the count goes up, so the five true fills hold 0 to 4: three
        // from Start and two refills. The sixth call answers false.
        return ++calls <= 5;
    };
    ASSERT_TRUE(out.Start());
    EXPECT_TRUE(played.empty()) << "nothing plays inside Start";
    ASSERT_TRUE(runUntil([&] { return stopped; }, 5000));
    ASSERT_EQ(played.size(), 5u);
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].size(), 512u);
        // Buffer i must carry value i, which proves the order as well as the number of buffers.
        EXPECT_EQ(played[i].front(), i);
    }
    // Handed over, not kept: a render of any length runs in the same memory.
    EXPECT_TRUE(sink->playedBytes().empty());
}
