#include "ScriptPlayer.h"

#include "NumberReaders.h"
#include "ScriptLines.h"
#include "ToneFields.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace tovin {

// One run of a script: the open file, the line counter and the nine field slots.
class ScriptPlayer::Run {
public:
    Run(ScriptHost& host, std::istream& file) : m_host(host), m_fields(host.toneFields()), m_reader(file) {}

    void playLines() {
        do {
            const std::string line = trimControlChars(m_reader.readLine());
            ++m_lineCounter;
            // A line beyond the reader's bound is no command, whatever it begins with.
            m_slots.split(m_reader.lineTooLong() ? std::string_view() : std::string_view(line));
            const std::string& keyword = m_slots.field(1);
            m_host.setScriptLabel(ScriptPlayer::lineLabel(m_lineCounter, keyword));
            m_host.lineStarted(m_lineCounter);
            act(keyword);

            // The wait for a tone to end: its buffer requests and its start and stop notifications
            // all come as messages.
            m_host.processMessages();
            while (m_host.SignalRunning())
                m_host.waitForMessages();
        } while (m_host.scriptDialogVisible());
    }

private:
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
        m_fields.setText(ToneText::fEdit, m_slots.field(2));
        m_fields.setText(ToneText::Duration, m_slots.field(3));
        m_fields.setText(ToneText::Pulses, m_slots.field(4));
        m_fields.setText(ToneText::DutyCycle, m_slots.field(5));
        m_fields.setText(ToneText::Amplitude, m_slots.field(6));
        m_host.OnButtonClick();
    }

    void playSweep() {
        m_fields.setActivePage(TonePage::Sweep);
        m_host.repaintMainWindow();
        m_fields.setChecked(ToneCheck::chkLoop, false);
        m_fields.setText(ToneText::fInit, m_slots.field(2));
        m_fields.setText(ToneText::fFinal, m_slots.field(3));
        m_fields.setText(ToneText::Duration, m_slots.field(4));
        m_fields.setText(ToneText::Pulses, m_slots.field(5));
        m_fields.setText(ToneText::DutyCycle, m_slots.field(6));
        m_fields.setText(ToneText::Amplitude, m_slots.field(7));
        m_fields.setChecked(ToneCheck::Logarithmic, m_slots.field(8) == "1");
        m_host.OnButtonClick();
    }

    // Steps of 100 ms; the length is read again after every step, so the first step is always
    // taken and an unreadable length fails after it. Next and Cancel end the wait early by
    // clearing the running flag.
    void delay() {
        m_host.setSignalRunning(true);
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
                m_host.setSignalRunning(false);
                throw;
            }
            if (steps >= wanted || !m_host.SignalRunning())
                break;
        }
        m_host.setSignalRunning(false);
        m_host.delayFinished(steps);
    }

    void repeat() {
        if (!m_host.repeatAllowed()) {
            m_host.hideScriptDialog();
            return;
        }
        m_reader.rewind();
        m_lineCounter = 0;
    }

    ScriptHost& m_host;
    ToneFields& m_fields;
    ScriptLineReader m_reader;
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
    // Every way out leaves the generator as the run found it: dialog hidden, file closed, loop
    // check mark restored, main window enabled.
    const auto finish = [&] {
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
        Run run(m_host, script ? *script : file);
        run.playLines();
    } catch (const ConversionError& e) {
        failWith(e.what());
        return;
    } catch (const ScriptReadError& e) {
        failWith("Cannot read file \"" + caption + "\". " + e.what());
        return;
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace tovin
