#pragma once

#include "ScriptDocument.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovin::editor {

// One script line as the editor's controls hold it; texts exactly as typed.
struct ScriptLineRecord {
    std::int32_t Command = 5; // 0 Tone ... 5 End, the position in the command list
    std::string InitFreq = "100";
    std::string FinalFreq = "1000";
    std::string Duration = "3";
    std::string Amplitude = "100";
    bool Logarithmic = false;
    bool PulsedOn = false;
    std::string Pulses = "0";
    std::string DutyCycle = "50";

    bool operator==(const ScriptLineRecord&) const = default;
};

// The clipboard's Command while it holds no line.
inline constexpr std::int32_t kClipboardEmpty = 6;

// The script the editor holds: 257 records (element 0 the line clipboard, element n line n), the
// captions of the tab bar and of the Delete submenu, and the selected line. The window mirrors it;
// every handler of the window calls one operation here.
class ScriptEditorDocument {
public:
    static constexpr int kElements = 257;
    static constexpr int kMaxLines = 100;

    // How a load reports while it reads: each message as it comes, so that the window can show it
    // over the lines already added.
    struct LoadReport {
        std::function<void(const std::string& message)> message;
    };

    // The state after the window's creation: one End line under the tab "Zeile  1", without a
    // Delete entry, every element the default line, the clipboard empty.
    ScriptEditorDocument();

    // Window creation: every element takes the controls' design values, the clipboard is empty.
    void fillAll(const ScriptLineRecord& controls);

    const ScriptLineRecord& element(int n) const { return m_lines.at(static_cast<std::size_t>(n)); }
    int lineCount() const { return static_cast<int>(m_tabs.size()); }
    // -1 while the script has no line.
    int selectedIndex() const { return m_selected; }
    void select(int index);
    const std::vector<std::string>& tabCaptions() const { return m_tabs; }
    const std::vector<std::string>& deleteEntries() const { return m_deleteEntries; }

    // Controls -> ScriptLines[i + 1]; i = -1 is the clipboard.
    void StoreLine(int i, const ScriptLineRecord& controls);
    // ScriptLines[i + 1], for the controls.
    const ScriptLineRecord& ShowLine(int i) const { return element(i + 1); }

    // Removes every tab and Delete entry; the elements keep their contents.
    void removeAllLines();
    // One tab "Line 1" holding an End line with the old element's other values.
    void newScript();
    // False at the line limit. The new line is selected.
    bool addLine();
    // The line whose Delete entry reads `caption`: later lines move up, the last tab and entry go,
    // the first line is selected. False when no line has that entry.
    bool deleteLine(const std::string& caption);
    bool pasteAvailable() const { return m_lines[0].Command != kClipboardEmpty; }
    // The selected line takes every field of the clipboard.
    void paste();

    // Adds the lines of a script file (the editor's reader); reading also stops once the script
    // has its hundredth line. Returns the conversion error that stopped reading, if any.
    std::optional<std::string> load(std::string_view bytes, const LoadReport& report);
    // The file for the current lines (header, lines, closing "end").
    std::string saveBytes() const;
    // The save dialog's name with ".tns" appended unless it ends in exactly that.
    static std::string scriptFileName(const std::string& chosen);

    // Changed since the last New, Open, Save or start-up. Copying to the clipboard is no change.
    bool modified() const { return m_modified; }
    void markUnmodified() { m_modified = false; }

private:
    ScriptLineRecord& line(int n) { return m_lines.at(static_cast<std::size_t>(n)); }

    std::array<ScriptLineRecord, kElements> m_lines;
    std::vector<std::string> m_tabs;
    std::vector<std::string> m_deleteEntries;
    int m_selected = 0;
    bool m_modified = false;
};

} // namespace tovin::editor
