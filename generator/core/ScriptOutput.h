#pragma once

namespace tovin {

class ScriptStream;

// What a script run needs of the output: a line's tone switched on, a stop, the running flag a
// line waits on (a delay line sets it for its steps) and, with gapless scripts on, the stream the
// lines queue into. The core implements it; the headless generator wraps it to note lines whose
// frequency the bandwidth rejects.
class ScriptOutput {
public:
    virtual ~ScriptOutput() = default;

    // On with the fields' tone, or off when it plays (ON/OFF).
    virtual void switchOnOrOff() = 0;
    // Stops the output at once (no flash follows).
    virtual void stop() = 0;
    // Whether a tone switched on has not yet ended.
    virtual bool signalRunning() const = 0;
    virtual void setSignalRunning(bool running) = 0;
    // The stream a run queues into while gapless scripts are on; none while they are off.
    virtual ScriptStream* scriptStream() = 0;
};

} // namespace tovin
