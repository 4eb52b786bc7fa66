/*
 * Keeps a tone script as a fixed set of records beside two caption lists, and turns script text
 * into lines and back. The number of tab captions is the number of lines; records past it stay in
 * place and supply the starting values of the next line added. A selection index i stands for
 * record i + 1, so -1 reaches record 0, the clipboard. load() puts each parsed line through
 * addLine() and StoreLine(), the operations behind editing by hand, and saveBytes() writes records
 * 1 to lineCount().
 */
#include "ScriptEditorDocument.h"

#include <algorithm>
#include <sstream>

namespace tovin::editor {

namespace {

std::string lineCaption(int number) {
    return "Zeile " + std::to_string(number);
}

ScriptLineValues valuesOf(const ScriptLineRecord& r) {
    ScriptLineValues v;
    v.command = static_cast<ScriptCommand>(r.Command);
    v.initFreq = r.InitFreq;
    v.finalFreq = r.FinalFreq;
    v.duration = r.Duration;
    v.amplitude = r.Amplitude;
    v.pulses = r.Pulses;
    v.dutyCycle = r.DutyCycle;
    v.logarithmic = r.Logarithmic;
    v.pulsedOn = r.PulsedOn;
    return v;
}

template <typename T> void setIf(T& target, const std::optional<T>& value) {
    if (value)
        target = *value;
}

} // namespace

ScriptEditorDocument::ScriptEditorDocument() {
    m_lines.fill(ScriptLineRecord{});
    m_lines[0].Command = kClipboardEmpty;
    // Two blanks here, where lineCaption(1) gives one. deleteLine() compares with lineCaption(),
    // not with the tab text.
    m_tabs.push_back("Zeile " + std::string(" 1"));
}

void ScriptEditorDocument::fillAll(const ScriptLineRecord& controls) {
    m_lines.fill(controls);
    m_lines[0].Command = kClipboardEmpty;
}

void ScriptEditorDocument::select(int index) {
    // std::clamp needs a lower bound no greater than the upper one; an empty script would make the
    // upper bound -1, so it is handled apart.
    m_selected = lineCount() == 0 ? -1 : std::clamp(index, 0, lineCount() - 1);
}

void ScriptEditorDocument::StoreLine(int i, const ScriptLineRecord& controls) {
    ScriptLineRecord& target = line(i + 1);
    // An equal record leaves the modified flag alone, so the window can store on every tab change
    // without marking the script as changed.
    if (target == controls)
        return;
    target = controls;
    if (i >= 0)
        m_modified = true;
}

void ScriptEditorDocument::removeAllLines() {
    if (!m_tabs.empty())
        m_modified = true;
    m_tabs.clear();
    m_deleteEntries.clear();
    m_selected = -1;
}

void ScriptEditorDocument::newScript() {
    m_tabs.assign(1, "Line 1");
    m_deleteEntries.clear();
    m_selected = 0;
    line(1).Command = 5;
    m_modified = false;
}

bool ScriptEditorDocument::addLine() {
    if (lineCount() >= kMaxLines)
        return false;
    m_tabs.push_back(lineCaption(lineCount() + 1));
    // The tab just pushed already counts, so both captions carry the same number: with one line
    // before the call, both lists get "Zeile 2".
    m_deleteEntries.push_back(lineCaption(lineCount()));
    m_selected = lineCount() - 1;
    m_modified = true;
    return true;
}

bool ScriptEditorDocument::deleteLine(const std::string& caption) {
    const int count = lineCount();
    int e = 0;
    for (int n = 1; n <= count && e == 0; ++n) {
        if (lineCaption(n) == caption)
            e = n;
    }
    if (e == 0)
        return false;
    // The last copy brings in the element after the last line; element 256 is never read past.
    for (int j = e; j <= count && j + 1 < kElements; ++j)
        line(j) = line(j + 1);
    m_tabs.pop_back();
    // After the constructor or newScript() there is one entry fewer than tabs, so this list can be
    // empty while a line exists.
    if (!m_deleteEntries.empty())
        m_deleteEntries.pop_back();
    select(0);
    m_modified = true;
    return true;
}

void ScriptEditorDocument::paste() {
    StoreLine(m_selected, m_lines[0]);
}

std::optional<std::string> ScriptEditorDocument::load(std::string_view bytes, const LoadReport& report) {
    // Applies each line as Add Line and the controls would: the new line keeps what its element
    // held in every field its command does not set.
    struct Loader : EditorScriptSink {
        ScriptEditorDocument& doc;
        const LoadReport& report;
        std::optional<std::string> error;
        Loader(ScriptEditorDocument& d, const LoadReport& r) : doc(d), report(r) {}

        bool line(const ReadScriptLine& read) override {
            if (!doc.addLine())
                return false;
            ScriptLineRecord r = doc.element(doc.selectedIndex() + 1);
            r.Command = static_cast<std::int32_t>(read.command);
            setIf(r.InitFreq, read.initFreq);
            setIf(r.FinalFreq, read.finalFreq);
            setIf(r.Duration, read.duration);
            setIf(r.Amplitude, read.amplitude);
            setIf(r.Logarithmic, read.logarithmic);
            setIf(r.PulsedOn, read.pulsedOn);
            setIf(r.Pulses, read.pulses);
            setIf(r.DutyCycle, read.dutyCycle);
            doc.StoreLine(doc.selectedIndex(), r);
            // The hundredth line ends reading: later command lines have no line to go to.
            return doc.lineCount() < kMaxLines;
        }
        bool message(const ScriptReadMessage& m) override {
            if (report.message)
                report.message(m.text);
            return true;
        }
        void conversionError(const std::string& text) override { error = text; }
    };

    if (lineCount() >= kMaxLines)
        return std::nullopt;
    Loader loader(*this, report);
    std::istringstream in{std::string(bytes)};
    readEditorScript(in, loader);
    // Returning here leaves the line added last selected; a read without an error goes back to the
    // first line.
    if (loader.error)
        return loader.error;
    select(0);
    return std::nullopt;
}

std::string ScriptEditorDocument::saveBytes() const {
    std::vector<ScriptLineValues> lines;
    lines.reserve(m_tabs.size());
    for (int n = 1; n <= lineCount(); ++n)
        lines.push_back(valuesOf(element(n)));
    return writeScript(lines);
}

std::string ScriptEditorDocument::scriptFileName(const std::string& chosen) {
    const std::string_view ext = ".tns";
    // The comparison is case-sensitive: "song.TNS" becomes "song.TNS.tns".
    if (chosen.size() >= ext.size() && chosen.compare(chosen.size() - ext.size(), ext.size(), ext) == 0)
        return chosen;
    return chosen + std::string(ext);
}

} // namespace tovin::editor
