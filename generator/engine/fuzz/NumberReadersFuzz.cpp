// Fuzz target: every number reader over any text. Only the conversion error may come out.
#include "NumberReaders.h"
#include "ToneLogic.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        tovin::IntlStrToFloat(text);
    } catch (const tovin::ConversionError&) {
    }
    try {
        tovin::StrToIntStrict(text);
    } catch (const tovin::ConversionError&) {
    }
    try {
        tovin::FsFromBandwidth(text);
    } catch (const tovin::ConversionError&) {
    }
    tovin::LenientWholeNumber(text);
    tovin::LenientDecimal(text);
    return 0;
}
