#pragma once

#include "FrequencyResponse.h"

#include <string>

namespace tovin {

// What a measurement tells its user in words, one finding a line: the latency in samples and
// milliseconds ("Latenz: 5712 Abtastwerte = 119,0 ms"), H2 and H3 at 1 kHz, the noise floor before
// the sweep and how far the response stands above the noise.
std::string measurementSummary(const FrequencyResponse& response);

// The header line of the CSV (without its "#"): what the columns hold and how it was measured.
std::string responseCsvTitle(const FrequencyResponse& response);
std::string distortionCsvTitle(const FrequencyResponse& response);

} // namespace tovin
