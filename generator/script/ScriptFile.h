#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tovin {

// A file that could not be read or written, with the file layer's text for it.
class ScriptFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file as bytes.
std::string readScriptFile(const std::string& path);

// Replaces `path` with `bytes` without ever leaving a half-written file: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary file is renamed over
// the target. A reader that has the old file open keeps reading the old contents. On failure the
// target is untouched and the temporary file removed.
void writeScriptFile(const std::string& path, std::string_view bytes);

} // namespace tovin
