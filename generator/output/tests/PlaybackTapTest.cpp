// The output's tap: each buffer handed over once, in order, exactly as played, only when the
// buffers before it have sounded; nothing at all without a tap.
#include "AudioOut.h"
#include "EventLoop.h"
#include "OfflineSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace tovin {
namespace {

struct Heard {
    int call; // the fill call that wrote the buffer (every byte holds it)
    int size;
    std::size_t playedBefore; // bytes the sink had played when the buffer was handed over
    AudioFormat format;
};

struct RecordingTap : PlaybackTap {
    const OfflineSink* sink = nullptr;
    std::vector<Heard> heard;
    std::vector<std::uint8_t> bytes;
    int stops = 0;
    void playing(const std::uint8_t* data, int size, const AudioFormat& format) override {
        heard.push_back({data[0], size, sink->playedBytes().size(), format});
        bytes.insert(bytes.end(), data, data + size);
    }
    void stopped() override { ++stops; }
};

struct TapRig {
    OfflineSink* sink = new OfflineSink;
    AudioOut out{std::unique_ptr<AudioBackend>(sink)};
    RecordingTap tap;
    int fills = 0;
    int lastFill = 6; // the fill that says no more
    int stops = 0;

    explicit TapRig(int buffers) {
        test::app();
        tap.sink = sink;
        out.setNumBuffers(buffers);
        out.setBufferSize(4096);
        out.setFrameRate(48000);
        out.setQuantization(16);
        out.OnFillBuffer = [this](std::uint8_t* buffer, int& size) {
            std::memset(buffer, fills, static_cast<std::size_t>(size));
            return fills++ < lastFill;
        };
        out.OnStop = [this] { ++stops; };
    }
};

TEST(PlaybackTap, HandsOverEachBufferAsItBeginsToSound) {
    for (const int buffers : {2, 3, 4}) {
        TapRig rig(buffers);
        rig.out.setTap(&rig.tap);
        ASSERT_TRUE(rig.out.Start());
        ASSERT_EQ(rig.tap.heard.size(), 1u) << "the first buffer sounds from the start";
        EXPECT_EQ(rig.tap.heard[0].playedBefore, 0u);
        ASSERT_TRUE(test::runUntil([&] { return rig.stops == 1; }, 5000));

        EXPECT_EQ(rig.tap.bytes, rig.sink->playedBytes()) << "exactly what was played, in order";
        for (std::size_t k = 0; k < rig.tap.heard.size(); ++k) {
            const Heard& h = rig.tap.heard[k];
            EXPECT_EQ(h.playedBefore, k * 4096) << "buffer " << k << " only after those before it";
            EXPECT_EQ(h.size, 4096);
            EXPECT_EQ(h.format.channels, 1);
            EXPECT_EQ(h.format.rate, 48000);
            EXPECT_EQ(h.format.bits(), 16);
        }
        EXPECT_EQ(rig.tap.stops, 1) << buffers << " buffers";
    }
}

TEST(PlaybackTap, StopsWithTheOutputAndCanBeRemoved) {
    TapRig rig(4);
    // A tone without end: only the stops below end it, however fast the sink plays.
    rig.lastFill = std::numeric_limits<int>::max();
    rig.out.setTap(&rig.tap);
    ASSERT_TRUE(rig.out.Start());
    ASSERT_TRUE(test::runUntil([&] { return rig.tap.heard.size() >= 3; }, 5000));
    ASSERT_TRUE(rig.out.Active());
    ASSERT_EQ(rig.tap.stops, 0);
    rig.out.StopAtOnce();
    EXPECT_EQ(rig.tap.stops, 1) << "told at once: nothing sounds any more";

    // Removed: the output runs as before and hands nothing over.
    RecordingTap gone;
    gone.sink = rig.sink;
    rig.out.setTap(&gone);
    rig.out.setTap(nullptr);
    rig.sink->clear();
    ASSERT_TRUE(rig.out.Start());
    ASSERT_TRUE(test::runUntil([&] { return rig.sink->playedBytes().size() >= 5 * 4096; }, 5000));
    EXPECT_TRUE(rig.out.Active());
    rig.out.StopAtOnce();
    EXPECT_TRUE(gone.heard.empty());
    EXPECT_EQ(gone.stops, 0);
    EXPECT_EQ(rig.tap.stops, 1) << "the removed tap hears nothing of the second run either";
}

} // namespace
} // namespace tovin
