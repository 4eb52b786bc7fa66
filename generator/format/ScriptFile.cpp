/*
 * Sets the size limits for reading a script and passes reading and writing on to the file layer.
 */
#include "ScriptFile.h"

#include "ScriptLines.h"

#include <limits>

namespace tovin {

std::string readScriptFile(const std::string& path) {
    constexpr std::size_t kLine = ScriptLineReader::kMaxLineBytes;
    // 101 * (65536 + 2) = 6,619,338 bytes, the 2 being CR LF.
    return readDocumentFile(path, {std::numeric_limits<std::size_t>::max(), kLine, 101 * (kLine + 2)});
}

void writeScriptFile(const std::string& path, std::string_view bytes) {
    replaceFile(path, bytes);
}

} // namespace tovin
