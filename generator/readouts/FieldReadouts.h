#pragma once

#include "Calibration.h"

#include <cstdint>
#include <string>

namespace tovin {

class ToneFields;

// Everything the main window shows beside its fields, from the fields as they stand: the level in
// dBFS (peak and RMS of the chosen wave), in the meter's unit when the device is calibrated, and the
// note of the constant frequency and of both sweep ends. A text that the field's handler would not
// take shows nothing; with note entry on, a typed note shows the frequency it becomes.
struct FieldReadouts {
    std::string peak;         // "-20,0 dBFS"
    std::string rms;          // "RMS -23,0 dBFS"
    std::string meter;        // "≈ 74,0 dB SPL", "0,775 V = 0,0 dBu"; empty without a calibration
    std::string constantNote; // "A4", "C#5 +12 ct"
    std::string startNote;
    std::string endNote;
};

FieldReadouts fieldReadouts(const ToneFields& fields, std::int32_t fs, double concertPitch, bool noteEntry,
                            const Calibration* calibration);

// The note beside a frequency field's text (see FieldReadouts).
std::string noteReadout(const std::string& frequencyText, double concertPitch, bool noteEntry);

} // namespace tovin
