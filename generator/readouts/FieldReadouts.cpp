/*
 * Gathers the texts shown beside the fields in one pass, without changing the fields. Level and
 * tone shape are read once, so peak, RMS and meter value describe the same tone. The notes are
 * worked out separately, so an unreadable level does not blank them.
 */
#include "FieldReadouts.h"

#include "NoteNames.h"
#include "NumberReaders.h"
#include "ToneFields.h"

namespace tovin {

std::string noteReadout(const std::string& frequencyText, double concertPitch, bool noteEntry) {
    if (noteEntry) {
        // A text that is no complete note falls through and is read as a number, so plain
        // frequencies still work with note entry on.
        if (const std::optional<double> hz = noteFrequency(frequencyText, concertPitch))
            return "= " + frequencyFieldText(*hz) + " Hz";
    }
    try {
        return noteText(IntlStrToFloat(frequencyText), concertPitch);
    } catch (const ConversionError&) {
        return {};
    }
}

FieldReadouts fieldReadouts(const ToneFields& fields, std::int32_t fs, double concertPitch, bool noteEntry,
                            const Calibration* calibration) {
    FieldReadouts shown;
    // Without a readable level from 0 to 100, the peak, RMS and meter texts stay empty.
    if (const std::optional<int> level = levelOfText(fields.text(ToneText::Amplitude))) {
        const ToneShape tone = toneShapeOf(fields, fs);
        const LevelValues values = levelValues(*level, tone);
        shown.peak = peakText(values);
        shown.rms = rmsText(values);
        if (calibration)
            shown.meter = meterText(calibration->unit, meterValue(*calibration, *level, tone));
    }
    shown.constantNote = noteReadout(fields.text(ToneText::fEdit), concertPitch, noteEntry);
    shown.startNote = noteReadout(fields.text(ToneText::fInit), concertPitch, noteEntry);
    shown.endNote = noteReadout(fields.text(ToneText::fFinal), concertPitch, noteEntry);
    return shown;
}

} // namespace tovin
