// Fuzz target: a reference or a microphone's calibration file of any contents. What is read has
// rising frequencies and finite levels, and it divides a response without fault.
#include "FrequencyResponse.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovin::ReferenceCurve curve;
    try {
        curve = tovin::parseReferenceCurve(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (curve.frequencies.size() < 2 || curve.levelDb.size() != curve.frequencies.size() ||
        (!curve.phaseDeg.empty() && curve.phaseDeg.size() != curve.frequencies.size()))
        std::abort();
    for (std::size_t i = 0; i < curve.frequencies.size(); ++i)
        if (!(curve.frequencies[i] > 0) || (i > 0 && !(curve.frequencies[i] > curve.frequencies[i - 1])) ||
            !std::isfinite(curve.levelDb[i]))
            std::abort();
    tovin::FrequencyResponse response;
    response.frequencies = tovin::responseGrid(20, 20000);
    response.levelDb.assign(response.frequencies.size(), 0.0);
    response.phaseDeg.assign(response.frequencies.size(), 0.0);
    response.divideBy(curve);
    if (response.levelDb.size() != response.frequencies.size())
        std::abort();
    for (const double phase : response.phaseDeg)
        if (!(phase > -180.0 - 1e-9 && phase <= 180.0 + 1e-9))
            std::abort();
    return 0;
}
