#include "ScriptPlayer.h"

#include "NumberReaders.h"
#include "ScriptLines.h"
#include "ScriptStream.h"
#include "ToneFields.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>

namespace tovin {

// The progress label of a gapless run: the player reads a line while the sound before it still
// plays, so the line's label waits until that sound has been heard and the line's own begins.
class ScriptPlayer::Labels {
public:
    Labels(ScriptHost& host, ScriptOutput& output, ScriptStream* stream)
        : m_host(host), m_output(output), m_stream(stream) {}

    void show(int line, const PlayerFieldSlots& fields, const std::string& text) {
        if (!m_stream || (m_waiting.empty() && !m_stream->held())) {
            m_host.lineShown(line, fields);
            m_host.setScriptLabel(text);
            return;
        }
        m_waiting.push_back({-1, line, fields, text});
    }

    // The next sound goes into the stream: the labels waiting for it show when it begins.
    void soundFollows() {
        if (m_waiting.empty())
            return;
        const int mark = m_stream->markNextSound();
        for (Waiting& w : m_waiting) {
            if (w.mark < 0)
                w.mark = mark;
        }
    }

    // Shows the labels whose sound has begun; all of them once the device has closed.
    void update() {
        while (!m_waiting.empty()) {
            const Waiting& w = m_waiting.front();
            if (m_stream->soundOpen() && (w.mark < 0 || w.mark > m_stream->soundingMark()))
                return;
            const Waiting shown = w;
            m_waiting.pop_front();
            m_host.lineShown(shown.line, shown.fields);
            m_host.setScriptLabel(shown.text);
        }
    }

    // Waits with the running flag, showing labels as their sound begins.
    void waitWhileRunning() {
        m_host.processMessages();
        update();
        while (m_output.signalRunning()) {
            m_host.waitForMessages();
            update();
        }
    }

    // What is queued plays out and the device closes.
    void playOut() {
        m_stream->endSound();
        waitWhileRunning();
        update();
    }

private:
    struct Waiting {
        int mark;
        int line;
        PlayerFieldSlots fields;
        std::string text;
    };
    ScriptHost& m_host;
    ScriptOutput& m_output;
    ScriptStream* m_stream;
    std::deque<Waiting> m_waiting;
};

// One run of a script: the open file, the line counter and the nine field slots.
class ScriptPlayer::Run {
public:
    Run(ScriptHost& host, ScriptOutput& output, std::istream& file, ScriptStream* stream, Labels& labels)
        : m_host(host), m_output(output), m_fields(host.toneFields()), m_reader(file), m_stream(stream),
          m_labels(labels) {}

    void playLines() {
        do {
            const std::string line = trimControlChars(m_reader.readLine());
            ++m_lineCounter;
            // A line beyond the reader's bound is no command, whatever it begins with.
            m_slots.split(m_reader.lineTooLong() ? std::string_view() : std::string_view(line));
            const std::string& keyword = m_slots.field(1);
            // A gapless run lets the sound so far play out before a line that waits for the user
            // or ends the run.
            if (m_stream && !keepsTheStream(keyword)) {
                m_labels.playOut();
                if (!m_host.scriptDialogVisible())
                    break; // cancelled meanwhile
            }
            m_labels.show(m_lineCounter, m_slots, ScriptPlayer::lineLabel(m_lineCounter, keyword));
            m_host.lineStarted(m_lineCounter);
            act(keyword);

            // The wait for a tone to end (with gapless scripts: for its sound to be queued): its
            // buffer requests and its start and stop notifications all come as messages.
            m_labels.waitWhileRunning();
        } while (m_host.scriptDialogVisible());
    }

private:
    static bool keepsTheStream(const std::string& keyword) {
        return keyword == "tone" || keyword == "sweep" || keyword == "delay" || keyword == "rem" ||
               keyword == "repeat";
    }

    void act(const std::string& keyword) {
        if (keyword == "tone")
            playTone();
        else if (keyword == "sweep")
            playSweep();
        else if (keyword == "pause")
            m_host.showMessage(ScriptHost::Message::Pause, pauseText());
        else if (keyword == "delay")
            delay();
        else if (keyword == "repeat")
            repeat();
        else if (keyword == "end")
            m_host.hideScriptDialog();
        else if (keyword != "rem") {
            m_host.showMessage(ScriptHost::Message::InvalidCommand, invalidCommandText(m_lineCounter));
            m_host.hideScriptDialog();
        }
    }

    // The values are typed into the fields in this order, each firing its change handler.
    void playTone() {
        m_fields.setActivePage(TonePage::Constant);
        m_host.repaintMainWindow();
        m_fields.setChecked(ToneCheck::chkLoop, false);
        m_fields.setText(ToneText::fEdit, m_host.frequencyText(m_slots.field(2)));
        m_fields.setText(ToneText::Duration, m_slots.field(3));
        m_fields.setText(ToneText::Pulses, m_slots.field(4));
        m_fields.setText(ToneText::DutyCycle, m_slots.field(5));
        m_fields.setText(ToneText::Amplitude, m_slots.field(6));
        switchOn();
    }

    void playSweep() {
        m_fields.setActivePage(TonePage::Sweep);
        m_host.repaintMainWindow();
        m_fields.setChecked(ToneCheck::chkLoop, false);
        m_fields.setText(ToneText::fInit, m_host.frequencyText(m_slots.field(2)));
        m_fields.setText(ToneText::fFinal, m_host.frequencyText(m_slots.field(3)));
        m_fields.setText(ToneText::Duration, m_slots.field(4));
        m_fields.setText(ToneText::Pulses, m_slots.field(5));
        m_fields.setText(ToneText::DutyCycle, m_slots.field(6));
        m_fields.setText(ToneText::Amplitude, m_slots.field(7));
        m_fields.setChecked(ToneCheck::Logarithmic, m_slots.field(8) == "1");
        switchOn();
    }

    void switchOn() {
        if (m_stream)
            m_labels.soundFollows();
        m_output.switchOnOrOff();
    }

    // The delay's steps, or nothing when its length is unreadable.
    std::optional<std::int64_t> delaySteps() const {
        try {
            return std::max<std::int64_t>(1,
                                          10 * static_cast<std::int64_t>(StrToIntStrict(m_slots.field(2))));
        } catch (const ConversionError&) {
            return std::nullopt;
        }
    }

    // Steps of 100 ms; the length is read again after every step, so the first step is always
    // taken and an unreadable length fails after it. Next and Cancel end the wait early by
    // clearing the running flag.
    void delay() {
        // Between sounds of a gapless run the delay is silence in the stream, exactly its length.
        if (m_stream && m_stream->held()) {
            if (const std::optional<std::int64_t> steps = delaySteps()) {
                m_labels.soundFollows();
                m_stream->playSilence(delaySilenceSamples(*steps, m_stream->streamRate()));
                m_host.delayFinished(*steps);
                return;
            }
        }
        m_output.setSignalRunning(true);
        std::int64_t steps = 0;
        for (;;) {
            m_host.sleepStep();
            m_host.processMessages();
            ++steps;
            // 64 bits: ten times a large 32-bit count must not wrap around.
            std::int64_t wanted = 0;
            try {
                wanted = 10 * static_cast<std::int64_t>(StrToIntStrict(m_slots.field(2)));
            } catch (const ConversionError&) {
                // The flag is the delay's own: left set, it would hold the next run's first wait.
                m_output.setSignalRunning(false);
                throw;
            }
            if (steps >= wanted || !m_output.signalRunning())
                break;
        }
        m_output.setSignalRunning(false);
        m_host.delayFinished(steps);
    }

    void repeat() {
        if (!m_host.repeatAllowed()) {
            m_host.hideScriptDialog();
            return;
        }
        if (!m_reader.rewind()) {
            m_host.showMessage(ScriptHost::Message::Error, cannotRepeatText());
            m_host.hideScriptDialog();
            return;
        }
        m_lineCounter = 0;
    }

    ScriptHost& m_host;
    ScriptOutput& m_output;
    ToneFields& m_fields;
    ScriptLineReader m_reader;
    ScriptStream* m_stream;
    Labels& m_labels;
    PlayerFieldSlots m_slots;
    std::int32_t m_lineCounter = 0;
};

void ScriptPlayer::Runscript(const std::string& filename) {
    run(filename, nullptr, filename);
}

void ScriptPlayer::Runscript(const std::string& caption, std::istream& script) {
    run(caption, &script, {});
}

// Plays `script`, or the file `filename` when there is none.
void ScriptPlayer::run(const std::string& caption, std::istream* script, const std::string& filename) {
    ToneFields& fields = m_host.toneFields();
    const bool savedLoop = fields.isChecked(ToneCheck::chkLoop);
    m_host.setMainWindowEnabled(false);
    m_host.showScriptDialog(caption);

    std::ifstream file;
    ScriptStream* const stream = m_output.scriptStream();
    Labels labels(m_host, m_output, stream);
    if (stream)
        stream->beginRun();
    // Every way out leaves the generator as the run found it: dialog hidden, file closed, loop
    // check mark restored, main window enabled; a gapless run's sound has ended first.
    const auto finish = [&] {
        if (stream) {
            labels.playOut();
            stream->endRun();
        }
        if (m_host.scriptDialogVisible())
            m_host.hideScriptDialog();
        file.close();
        fields.setChecked(ToneCheck::chkLoop, savedLoop);
        m_host.setMainWindowEnabled(true);
    };
    const auto failWith = [&](const std::string& text) {
        m_host.showMessage(ScriptHost::Message::Error, text);
        finish();
    };

    try {
        if (!script) {
            errno = 0;
            file.open(filename, std::ios::binary);
            if (!file) {
                const int error = errno ? errno : ENOENT;
                failWith("Cannot open file \"" + filename + "\". " + std::strerror(error));
                return;
            }
        }
        Run run(m_host, m_output, script ? *script : file, stream, labels);
        run.playLines();
    } catch (const ConversionError& e) {
        failWith(e.what());
        return;
    } catch (const ScriptReadError& e) {
        failWith("Cannot read file \"" + caption + "\". " + e.what());
        return;
    } catch (...) {
        if (stream)
            m_output.stop();
        finish();
        throw;
    }
    finish();
}

} // namespace tovin
