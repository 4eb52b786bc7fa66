// The ALSA backend's accounting, driven as the backend drives it, without a device.
#include "PlaybackAccount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tovin;

namespace {

// One thing the backend does or asks. `n` is frames (or the room `avail` for a look); `ms` the clock.
struct Step {
    enum Kind { Buffer, Silence, LeadOut, Write, Dry, Look } kind;
    std::int64_t n = 0;
    std::int64_t ms = 0;
    // What a look sees: buffers played, whether the device stalled, frames to the oldest buffer's
    // end. For a lead-out: the silence to queue.
    int played = 0;
    bool stalled = false;
    // For a lead-out this holds what leadOut() must return: 0 when the silence is already queued.
    std::uint64_t toEnd = 0;
};

Step buffer(std::int64_t frames) {
    return {Step::Buffer, frames};
}
Step silence(std::int64_t frames) {
    return {Step::Silence, frames};
}
Step leadOut(std::int64_t frames, std::uint64_t queued) {
    return {Step::LeadOut, frames, 0, 0, false, queued};
}
Step write(std::int64_t frames) {
    return {Step::Write, frames};
}
Step dry() {
    return {Step::Dry};
}
Step look(std::int64_t avail, std::int64_t ms, int played, bool stalled, std::uint64_t toEnd) {
    return {Step::Look, avail, ms, played, stalled, toEnd};
}

// The two totals are checked once, after the last step.
struct Case {
    const char* name;
    std::vector<Step> steps;
    int underruns;
    std::uint64_t leadOutFrames;
};

// A ring of 3000 frames; a stall after 400 ms without progress.
constexpr std::uint64_t kRing = 3000;
// The limit itself is still no stall: 400 ms without progress passes, 401 ms is reported.
constexpr std::int64_t kStallMs = 400;

// Expected values follow from taken = written - (ring - avail). In the first case 3000 frames are
// written; at avail 999 the ring holds 2001, so 999 are taken and the first buffer, ending at
// 1000, lacks one frame. Ends are positions in everything queued, written or not: two buffers of
// 2000 end at 2000 and 4000, so with 3000 taken the second still lacks 1000. A dry ring becomes an
// underrun when the next buffer is queued, and repeated dry reports before it count once. The
// lead-out total is that of the latest one, 128 rather than 256 + 128.
const Case kCases[] = {
    {"buffers end one after another as the device takes them",
     {buffer(1000), buffer(1000), buffer(1000), write(3000),
      look(0, 10, 0, false, 1000),    // all in the ring, nothing taken
      look(999, 20, 0, false, 1),     // one frame short of the first end
      look(1000, 30, 1, false, 1000), // the first buffer has played
      look(2500, 40, 1, false, 500), look(3000, 50, 1, false, 0)},
     0,
     0},
    {"a look that sees several ends reports them all",
     {buffer(500), buffer(500), buffer(500), write(1500), look(3000, 5, 3, false, 0)},
     0,
     0},
    {"data not yet written keeps its buffer waiting",
     {buffer(2000), buffer(2000), write(3000), look(3000, 10, 1, false, 1000), write(1000),
      look(2000, 20, 0, false, 1000), look(3000, 30, 1, false, 0)},
     0,
     0},
    {"silence between buffers moves the next end, and ends nothing itself",
     {buffer(1000), silence(500), buffer(1000), write(2500), look(1500, 10, 1, false, 1500),
      look(2000, 20, 0, false, 1000), look(3000, 30, 1, false, 0)},
     0,
     0},
    {"a ring that runs dry is an underrun only if sound follows",
     {buffer(1000), write(1000), dry(), look(3000, 10, 1, false, 0), buffer(1000), write(1000), dry()},
     1,
     0},
    {"two gaps between three buffers are two underruns",
     {buffer(100), write(100), dry(), buffer(100), write(100), dry(), dry(), buffer(100)},
     2,
     0},
    {"the lead-out is queued once, until more sound follows",
     {buffer(1000), write(1000), leadOut(256, 256), leadOut(256, 0), buffer(1000), leadOut(128, 128)},
     0,
     128},
    {"the lead-out counts behind the sound, not as a buffer",
     {buffer(1000), leadOut(500, 500), write(1500), look(2000, 10, 0, false, 500),
      look(3000, 20, 1, false, 0)},
     0,
     500},
    {"a device that takes nothing while it has room stalls after the limit",
     {buffer(1000), write(1000), look(2000, 0, 0, false, 1000), look(2000, 400, 0, false, 1000),
      look(2000, 401, 0, true, 1000), // stalled: silence gets it going, the clock starts again
      look(2000, 800, 0, false, 1000), look(2000, 802, 0, true, 1000)},
     0,
     0},
    {"progress restarts the stall clock",
     {buffer(1000), write(1000), look(2000, 0, 0, false, 1000), look(2100, 390, 0, false, 900),
      look(2100, 780, 0, false, 900), look(2100, 791, 0, true, 900)},
     0,
     0},
    {"no stall without a waiting buffer", {look(3000, 0, 0, false, 0), look(3000, 1000, 0, false, 0)}, 0, 0},
    {"no stall with a full ring",
     {buffer(3000), write(3000), look(0, 0, 0, false, 3000), look(0, 1000, 0, false, 3000)},
     0,
     0},
    {"no stall while data waits to be written",
     {buffer(3000), write(2900), look(100, 0, 0, false, 3000), look(100, 1000, 0, false, 3000)},
     0,
     0},
};

// Replays each case on a fresh account, in the order of its steps; the traces name the case and
// the step that failed.
TEST(PlaybackAccount, FollowsBuffersLeadOutUnderrunsAndStalls) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PlaybackAccount account;
        account.open(kRing, kStallMs);
        // The account is told of unwritten data only through the flag passed to stalled(), so the
        // test has to keep this count itself.
        std::uint64_t pending = 0; // queued but not written, as the backend holds it
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            const auto frames = static_cast<std::uint64_t>(s.n);
            switch (s.kind) {
            case Step::Buffer:
                account.queueBuffer(frames);
                pending += frames;
                break;
            case Step::Silence:
                account.queueSilence(frames);
                pending += frames;
                break;
            case Step::LeadOut: {
                const std::uint64_t queued = account.leadOut(frames);
                EXPECT_EQ(queued, s.toEnd);
                pending += queued;
                break;
            }
            case Step::Write:
                account.written(frames);
                // The count is unsigned; the minimum keeps it from wrapping if a case writes more
                // than is pending.
                pending -= std::min(pending, frames);
                break;
            case Step::Dry:
                account.ranDry();
                break;
            case Step::Look: {
                // One value serves all the questions of a look, so they judge the same moment. It
                // takes the signed room, since a negative one stands for an error.
                const std::uint64_t taken = account.taken(s.n);
                // Asked once per look, because the call also moves the stall clock: after the
                // stall at 401 ms, 800 ms is only 399 ms later and passes, while 802 ms stalls
                // again.
                EXPECT_EQ(account.stalled(taken, s.n, pending == 0, s.ms), s.stalled);
                int played = 0;
                // Each true removes one buffer that has ended, so the loop count is the number
                // played since the previous look.
                while (account.takePlayedBuffer(taken))
                    ++played;
                EXPECT_EQ(played, s.played);
                // Has to follow the loop, so that it measures to the first buffer still waiting;
                // with none left it is 0.
                EXPECT_EQ(account.framesToOldestEnd(taken), s.toEnd);
                break;
            }
            }
        }
        EXPECT_EQ(account.underruns(), c.underruns);
        EXPECT_EQ(account.leadOutFrames(), c.leadOutFrames);
    }
}

// Room is held within 0 and the ring size, and the result never falls below 0. With 2000 written,
// 1500 of room means 1500 still in the ring and 500 taken.
TEST(PlaybackAccount, TakenIsWhatLeftTheRing) {
    PlaybackAccount account;
    account.open(kRing, kStallMs);
    account.written(2000);
    EXPECT_EQ(account.taken(1000), 0u) << "2000 written, 2000 in the ring";
    EXPECT_EQ(account.taken(1500), 500u);
    EXPECT_EQ(account.taken(-32), 0u) << "an error is no room";
    EXPECT_EQ(account.taken(5000), 2000u) << "more room than the ring: everything was taken";
    // Written frames add up to 6000 while the ring can hold 3000, so even with no room 3000 must
    // have been taken.
    account.written(4000);
    EXPECT_EQ(account.taken(0), 3000u);

    // Opening again starts from nothing; closing forgets the waiting buffers.
    account.queueBuffer(10);
    // Leaves a gap open on purpose: without the reset in open(), the next queueBuffer() would
    // count it as an underrun.
    account.ranDry();
    account.open(kRing, kStallMs);
    EXPECT_EQ(account.writtenFrames(), 0u);
    EXPECT_FALSE(account.hasBuffers());
    account.queueBuffer(10);
    EXPECT_EQ(account.underruns(), 0) << "the gap before the open is forgotten";
    account.close();
    EXPECT_FALSE(account.hasBuffers());
}

} // namespace
