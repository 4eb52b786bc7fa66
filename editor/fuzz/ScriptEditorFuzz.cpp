// Fuzz target: the editor's reading of a script file into its document, as Open does (all lines
// removed, then the file's lines added), and the document's own file read back: what the editor
// saves must open without an error and save again to the same bytes. (Its closing "end" is read
// as an End line, so the line count may grow by that one line.)
#include "ScriptEditorDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using tovin::editor::ScriptEditorDocument;

ScriptEditorDocument opened(std::string_view bytes, std::optional<std::string>& error) {
    ScriptEditorDocument doc;
    doc.removeAllLines();
    ScriptEditorDocument::LoadReport report;
    std::size_t messages = 0;
    report.message = [&messages](const std::string&) { ++messages; };
    error = doc.load(bytes, report);
    return doc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<std::string> error;
    ScriptEditorDocument doc = opened(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (doc.lineCount() > ScriptEditorDocument::kMaxLines)
        std::abort();
    const std::string saved = doc.saveBytes();

    std::optional<std::string> reloadError;
    const ScriptEditorDocument again = opened(saved, reloadError);
    if (reloadError || again.lineCount() < doc.lineCount() || again.saveBytes() != saved)
        std::abort();

    // The edits the window offers on what was read: they must keep the document within bounds.
    if (!doc.deleteEntries().empty())
        doc.deleteLine(doc.deleteEntries().front());
    doc.StoreLine(-1, doc.ShowLine(0));
    if (doc.lineCount() > 0 && doc.pasteAvailable())
        doc.paste();
    doc.addLine();
    if (doc.lineCount() > ScriptEditorDocument::kMaxLines)
        std::abort();
    doc.saveBytes();
    return 0;
}
