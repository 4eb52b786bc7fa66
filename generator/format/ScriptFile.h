#pragma once

#include "SafeFile.h"

#include <string>
#include <string_view>

namespace tovin {

// A file that could not be read or written, with the file layer's text for it.
using ScriptFileError = FileError;

// The file as bytes, as far as the editor can use them: a hundred lines of the longest a script
// line may be, and the header. A folder, a FIFO or a device is refused before anything is read.
std::string readScriptFile(const std::string& path);

// Replaces `path` with `bytes` without ever leaving a half-written file: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary file is renamed over
// the target. A reader that has the old file open keeps reading the old contents. On failure the
// target is untouched and the temporary file removed. A read-only file, a device, a FIFO and a
// link planted in a shared folder are refused (ReplacementFile).
void writeScriptFile(const std::string& path, std::string_view bytes);

} // namespace tovin
