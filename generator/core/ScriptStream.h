#pragma once

#include <cstdint>

namespace tovin {

// A script's lines as one stream of sound (the option "gapless scripts"): the output stays open
// between lines, the next line's sound is queued behind the last buffers of the one before, and a
// delay is silence in the stream. The script player drives it; the output switching implements it.
class ScriptStream {
public:
    virtual ~ScriptStream() = default;

    // A run begins: from now on a line whose sound is all queued leaves the device open and
    // clears the running flag, so the player reads the next line while the sound plays on.
    virtual void beginRun() = 0;
    // The run is over and its sound has ended: the finish flash, once, when a line's sound ended
    // during the run and the flash is checked.
    virtual void endRun() = 0;

    // The device is open, all the sound so far queued, waiting for the next line.
    virtual bool held() const = 0;
    // The device is open (sound queued or playing).
    virtual bool soundOpen() const = 0;
    // Queues `samples` of silence into the held stream; the running flag stays set until they are
    // queued.
    virtual void playSilence(std::int64_t samples) = 0;
    // The sample rate of the held stream.
    virtual std::int32_t streamRate() const = 0;
    // What is queued plays out and the device closes; the running flag stays set until then.
    virtual void endSound() = 0;

    // The next sound queued carries a new mark; soundingMark() is the latest mark heard begun.
    virtual int markNextSound() = 0;
    virtual int soundingMark() const = 0;
};

// The samples of `steps` delay steps of 100 ms: steps x Fs / 10, halves to even, over the whole
// delay, as a render writes them.
inline std::int64_t delaySilenceSamples(std::int64_t steps, std::int32_t fs) {
    const std::int64_t tenths = steps * fs;
    std::int64_t samples = tenths / 10;
    const std::int64_t rest = tenths % 10;
    if (rest > 5 || (rest == 5 && samples % 2 != 0))
        ++samples;
    return samples;
}

} // namespace tovin
