// Fuzz target: the player's reading of a script file, line by line into its nine field slots,
// once through and again after a rewind (as "repeat" does).
#include "NumberReaders.h"
#include "ScriptLines.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    tovin::ScriptLineReader reader(in);
    tovin::PlayerFieldSlots slots;
    for (int pass = 0; pass < 2; ++pass) {
        while (!reader.atEnd()) {
            const std::string line = tovin::trimControlChars(reader.readLine());
            slots.split(reader.lineTooLong() ? std::string() : line);
            for (int n = 1; n <= tovin::PlayerFieldSlots::kCount; ++n) {
                try {
                    tovin::StrToIntStrict(slots.field(n));
                } catch (const tovin::ConversionError&) {
                }
            }
        }
        reader.rewind();
    }
    return 0;
}
