// Fuzz target: reading a tone settings file over a bank, and the file written for what was read:
// a file the program saved must load again to the same presets.
#include "NumberReaders.h"
#include "ToneSettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::optional<tovin::MemoryRecords> parsed(std::string_view bytes, const tovin::MemoryRecords& previous) {
    try {
        return tovin::parseToneSettings(bytes, previous);
    } catch (const tovin::ToneSettingsFileError&) {
    } catch (const tovin::ConversionError&) {
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovin::MemoryRecords previous;
    previous[1].PositiveOffset = true;
    const auto first = parsed(std::string_view(reinterpret_cast<const char*>(data), size), previous);
    if (!first)
        return 0;
    if ((*first)[1].PositiveOffset != true)
        std::abort();
    // Once written, the texts are in the file's own encoding: from then on a save and a load
    // change nothing.
    const std::string saved = tovin::formatToneSettings(*first);
    const auto second = parsed(saved, previous);
    if (!second)
        std::abort();
    const auto third = parsed(tovin::formatToneSettings(*second), previous);
    if (!third || *third != *second)
        std::abort();
    return 0;
}
