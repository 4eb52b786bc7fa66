#pragma once

#include "ScriptHost.h"
#include "ScriptOutput.h"

#include <istream>
#include <string>

namespace tovin {

// Plays a tone script line by line through its host and the output: tone and sweep lines are typed
// into the tone fields and switched on, then the player handles messages until the output has
// stopped. Runs on the GUI thread inside the operation that started it.
class ScriptPlayer {
public:
    ScriptPlayer(ScriptHost& host, ScriptOutput& output) : m_host(host), m_output(output) {}

    // Returns when the script has ended: by "end", an invalid line, Cancel, a failed start, or an
    // error. Every way out hides the dialog, closes the file, restores the loop check mark and
    // enables the main window.
    void Runscript(const std::string& filename);
    // The same for a script that is already open (standard input); `caption` names it. The stream
    // goes back to its start on seekg(0) for "repeat"; where it cannot, "repeat" ends the run with
    // cannotRepeatText().
    void Runscript(const std::string& caption, std::istream& script);

    // The player's texts.
    static std::string lineLabel(int line, const std::string& keyword) {
        return "Zeile " + std::to_string(line) + ": " + keyword;
    }
    static std::string pauseText() { return "Pause im Skript. Bitte bestätigen Sie mit OK."; }
    static std::string invalidCommandText(int line) {
        return "Ungültiger Befehl in Zeile " + std::to_string(line);
    }
    // A script that cannot be read from its start again (standard input beyond what is kept).
    static std::string cannotRepeatText() {
        return "Das Skript kann nicht wiederholt werden: es ist zu lang, um es für \"repeat\" "
               "aufzubewahren";
    }

private:
    class Run;
    class Labels;
    void run(const std::string& caption, std::istream* script, const std::string& filename);
    ScriptHost& m_host;
    ScriptOutput& m_output;
};

} // namespace tovin
