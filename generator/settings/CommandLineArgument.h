#pragma once

#include <string>

namespace tovin {

// What the generator's first command-line argument asks for.
enum class CommandLineAction {
    None,             // no argument, a missing file, or another name
    PlayScript,       // an existing regular file whose name ends in exactly "tns"
    LoadToneSettings, // an existing file, not a folder, whose name ends in exactly "tnp"
};

// The one decision on the first argument; only the last three characters of its name count,
// compared with case, and the dot before them is not checked. A tone settings file only has to
// exist and not be a folder: a FIFO or a device gets the loader's message instead of nothing.
CommandLineAction classifyArgument(const std::string& path);

} // namespace tovin
