/*
 * Turns a finished FrequencyResponse into German text: a summary with one finding a line, and the
 * header lines for two CSV tables. It only reads the response, and numbers with decimals go
 * through germanNumber. Values that cannot be printed as a figure, such as NaN, an infinity or an
 * empty optional, are each given words of their own before any formatting.
 */
#include "MeasurementReport.h"

#include <cmath>

namespace tovin {

namespace {

constexpr double kLowestShownDb = -140;

std::string harmonicLine(const FrequencyResponse& response, int order) {
    const double db = response.harmonicAt(order, 1000.0);
    const std::string name = "H" + std::to_string(order) + " bei 1 kHz: ";
    // NaN has to be caught first: it compares false with the limit below and would otherwise be
    // printed as a number.
    if (std::isnan(db))
        return name + "nicht messbar\n";
    if (db < kLowestShownDb) // a digital path: nothing but rounding
        return name + "unter " + germanNumber(kLowestShownDb, 0) + " dB\n";
    // An amplitude ratio, hence 20 dB per decade: -40 dB is 1 % and gets two decimals, -60 dB is
    // 0.1 % and gets three.
    const double percent = 100.0 * std::pow(10.0, db / 20.0);
    return name + germanNumber(db, 1) + " dB (" + germanNumber(percent, percent < 1 ? 3 : 2) + " %)\n";
}

} // namespace

std::string measurementSummary(const FrequencyResponse& response) {
    std::string text = "Latenz: " + std::to_string(response.latencyFrames) +
                       " Abtastwerte = " + germanNumber(response.latencyMs(), 1) + " ms\n";
    text += harmonicLine(response, 2);
    text += harmonicLine(response, 3);
    text += "Rauschpegel vor dem Sweep: ";
    // Two different cases: no value means there was too little recording before the sweep to
    // judge, minus infinity means that stretch held only zeros.
    if (!response.noiseFloorDb)
        text += "nicht messbar (zu wenig Aufnahme vor dem Sweep)\n";
    else if (std::isinf(*response.noiseFloorDb))
        text += "digitale Stille\n";
    else
        text += germanNumber(*response.noiseFloorDb, 1) + " dBFS\n";
    // The ratio is infinite when the noise measured in the impulse response is exactly zero.
    text += "Abstand der Antwort vom Rauschen: " +
            (std::isinf(response.responseToNoiseDb) ? std::string("unendlich")
                                                    : germanNumber(response.responseToNoiseDb, 1) + " dB") +
            "\n";
    return text;
}

std::string responseCsvTitle(const FrequencyResponse& response) {
    return "Frequenz in Hz,Pegel in dB zum Stimulus,Phase in Grad ohne die Latenz (Tovin Generator, " +
           std::to_string(response.sampleRate) + " Abtastwerte/s, Latenz " +
           std::to_string(response.latencyFrames) + " Abtastwerte)";
}

// Each harmonic is set against the response at the fundamental's frequency, not at the harmonic's
// own.
std::string distortionCsvTitle(const FrequencyResponse& response) {
    return "Frequenz in Hz,H2,H3,H4,H5 in dB zur Antwort bei dieser Frequenz, 1/6 Oktave geglättet (Tovin "
           "Generator, " +
           std::to_string(response.sampleRate) + " Abtastwerte/s)";
}

} // namespace tovin
