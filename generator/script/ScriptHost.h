#pragma once

#include <cstdint>
#include <string>

namespace tovin {

class PlayerFieldSlots;
class ToneFields;

// What the script player needs of the generator around the output (the output itself it reaches
// through ScriptOutput): the main window's tone fields, the progress dialog, the message boxes and
// the message loop. The main window implements it; the offline renderer and the tests have
// headless hosts.
class ScriptHost {
public:
    enum class Message { Pause, InvalidCommand, Error };

    virtual ~ScriptHost() = default;

    virtual ToneFields& toneFields() = 0;

    virtual void setMainWindowEnabled(bool enabled) = 0;
    virtual void repaintMainWindow() = 0;

    // The progress dialog frmScript (not modal).
    virtual void showScriptDialog(const std::string& caption) = 0;
    virtual void hideScriptDialog() = 0;
    virtual bool scriptDialogVisible() const = 0;
    virtual void setScriptLabel(const std::string& text) = 0;

    // Modal message box with OK: the pause, an invalid line, or a platform error (conversion or
    // file error) that ends the run. Returns when it is dismissed.
    virtual void showMessage(Message kind, const std::string& text) = 0;

    // Handles every message that is waiting, then returns.
    virtual void processMessages() = 0;
    // One round of the wait for a tone to end: handles messages without sleeping. A window may
    // block here until a message arrives; the default is one pass of processMessages.
    virtual void waitForMessages() { processMessages(); }
    // One 100 ms step of a delay line.
    virtual void sleepStep() = 0;

    // A frequency field of a script line as the host types it into the tone fields: as written,
    // unless the host was asked to read note names.
    virtual std::string frequencyText(const std::string& text) const { return text; }
    // The player starts on line `line` (counted from 1 again after a "repeat").
    virtual void lineStarted(int line) { (void)line; }
    // The progress label is about to show line `line`, whose fields these are (lineSeconds tells how
    // long it plays); with gapless scripts when its sound begins, else when the player starts it.
    virtual void lineShown(int line, const PlayerFieldSlots& fields) { (void)line, (void)fields; }
    // A delay line has ended after `steps` steps (not called when it failed).
    virtual void delayFinished(std::int64_t steps) { (void)steps; }
    // A "repeat" line is about to start the script again; false ends the run there instead.
    virtual bool repeatAllowed() { return true; }
};

} // namespace tovin
