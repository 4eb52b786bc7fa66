/*
 * Builds the logarithmic frequency grid, interpolates curves on it, divides a reference out of a
 * measured response and converts curves to and from text. Interpolation goes through logPosition,
 * which needs rising, positive frequencies; parseReferenceCurve enforces this for curves read from
 * text. A curve is tied to its frequencies by index, so whatever drops points has to drop them
 * from the parallel lists as well. A missing harmonic travels as NaN and becomes an empty CSV
 * field.
 */
#include "FrequencyResponse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace tovin {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Where `f` lies between two points of a rising list: the index of the lower one and the fraction
// on the logarithmic axis; nothing outside.
std::optional<std::pair<std::size_t, double>> logPosition(const std::vector<double>& frequencies, double f) {
    // The tolerance keeps an edge frequency inside when rounding has moved it slightly past the
    // end.
    if (frequencies.size() < 2 || f < frequencies.front() * (1 - 1e-9) || f > frequencies.back() * (1 + 1e-9))
        return std::nullopt;
    auto upper = std::lower_bound(frequencies.begin(), frequencies.end(), f);
    if (upper == frequencies.begin())
        return std::pair<std::size_t, double>{0, 0.0};
    // Just above the last point: the last pair with fraction 1, so that callers can still read
    // index i + 1.
    if (upper == frequencies.end())
        return std::pair<std::size_t, double>{frequencies.size() - 2, 1.0};
    const std::size_t i = static_cast<std::size_t>(upper - frequencies.begin()) - 1;
    // Example: 100 Hz between 50 and 200 Hz gives log 2 / log 4 = 0.5, the middle on this axis.
    const double t = std::log(f / frequencies[i]) / std::log(frequencies[i + 1] / frequencies[i]);
    return std::pair<std::size_t, double>{i, std::clamp(t, 0.0, 1.0)};
}

// The result lies above -180 and up to 180: 350 becomes -10, and 540, which remainder turns into
// -180, becomes 180.
double wrapDegrees(double deg) {
    deg = std::remainder(deg, 360.0);
    return deg <= -180.0 ? deg + 360.0 : deg;
}

// The leading number of `field` (blanks around it allowed), or nothing.
std::optional<double> numberIn(std::string field, bool commaDecimal) {
    const auto first = field.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::nullopt;
    field = field.substr(first);
    field.erase(field.find_last_not_of(" \t\r") + 1);
    if (commaDecimal)
        std::replace(field.begin(), field.end(), ',', '.');
    // from_chars accepts a minus sign but no plus sign.
    if (!field.empty() && field.front() == '+')
        field.erase(0, 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The number has to fill the whole trimmed field, so "20 Hz" gives nothing; "inf" and "nan"
    // parse but are refused as not finite.
    if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::vector<std::string> fieldsOf(const std::string& line, bool& commaDecimal) {
    std::vector<std::string> fields;
    // One semicolon anywhere makes it the line's sole separator and frees the comma: "20;-3,5" is
    // 20 and -3.5, while "20,-3,5" is three fields.
    commaDecimal = line.find(';') != std::string::npos;
    const std::string separators = commaDecimal ? ";" : ", \t";
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = line.find_first_of(separators, start);
        const std::string field =
            line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Between semicolons an empty field keeps its place, so later columns do not move up.
        // Otherwise empty fields are dropped, since "20, -3" has two separators in a row.
        if (commaDecimal || field.find_first_not_of(" \t\r") != std::string::npos)
            fields.push_back(field);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return fields;
}

} // namespace

std::vector<double> responseGrid(double lowest, double highest) {
    std::vector<double> grid;
    for (int k = 0;; ++k) {
        // Computed from k each time, so rounding errors do not add up; k = 48 gives 40 Hz.
        const double f = 20.0 * std::pow(2.0, static_cast<double>(k) / kPointsPerOctave);
        if (f > highest * (1 + 1e-9))
            break;
        if (f >= lowest * (1 - 1e-9))
            grid.push_back(f);
    }
    // The top is added unless the last point already lies within a millionth of it, which would
    // leave two nearly equal frequencies. The grid is therefore not empty even when no regular
    // point falls into the band.
    if (grid.empty() || grid.back() < highest * (1 - 1e-6))
        grid.push_back(highest);
    return grid;
}

double FrequencyResponse::harmonicAt(int order, double frequency) const {
    if (order < 2 || order > 5)
        return kNaN;
    const auto& curve = harmonicDb[static_cast<std::size_t>(order - 2)];
    const auto where = logPosition(frequencies, frequency);
    if (!where || curve.size() != frequencies.size())
        return kNaN;
    const auto [i, t] = *where;
    // A NaN at either neighbour makes the result NaN, so nothing is interpolated across the edge
    // of the measured range.
    return curve[i] + t * (curve[i + 1] - curve[i]);
}

ReferenceCurve ReferenceCurve::of(const FrequencyResponse& response) {
    return {response.frequencies, response.levelDb, response.phaseDeg};
}

std::optional<std::pair<double, double>> ReferenceCurve::at(double frequency) const {
    const auto where = logPosition(frequencies, frequency);
    if (!where)
        return std::nullopt;
    const auto [i, t] = *where;
    const double level = levelDb[i] + t * (levelDb[i + 1] - levelDb[i]);
    double phase = 0;
    // Without phases the reference counts as 0 degrees, and dividing by it leaves the measured
    // phase as it is.
    if (phaseDeg.size() == frequencies.size()) {
        // Across a wrap the shorter way round.
        const double step = wrapDegrees(phaseDeg[i + 1] - phaseDeg[i]);
        // From 170 to -170 the step is +20, so halfway gives 180 rather than 0. The sum may pass
        // 180; divideBy wraps after subtracting.
        phase = phaseDeg[i] + t * step;
    }
    return std::pair<double, double>{level, phase};
}

// Works in two passes: the first notes which points the reference covers and its values there, the
// second thins every list by the same indices. A reference that covers no point leaves the lists
// empty.
void FrequencyResponse::divideBy(const ReferenceCurve& reference) {
    std::vector<std::size_t> kept;
    std::vector<double> refLevel, refPhase;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        if (const auto value = reference.at(frequencies[i])) {
            kept.push_back(i);
            refLevel.push_back(value->first);
            refPhase.push_back(value->second);
        }
    }
    const auto keep = [&](std::vector<double>& values, bool subtract, bool phase) {
        // A list that does not match the grid, such as one left empty, is not touched.
        if (values.size() != frequencies.size())
            return;
        std::vector<double> out;
        out.reserve(kept.size());
        for (std::size_t j = 0; j < kept.size(); ++j) {
            double v = values[kept[j]];
            if (subtract)
                v = phase ? wrapDegrees(v - refPhase[j]) : v - refLevel[j];
            out.push_back(v);
        }
        values = std::move(out);
    };
    keep(levelDb, true, false);
    keep(phaseDeg, true, true);
    for (auto& curve : smoothedDb)
        keep(curve, true, false);
    for (auto& curve : harmonicDb)
        keep(curve, false, false);
    // Has to come last: keep compares each list with the length of frequencies, and would skip the
    // others once this one had shrunk.
    keep(frequencies, false, false);
}

std::string csvNumber(double value, int decimals) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A value too long for the buffer is written as "0".
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    // A negative value that rounds to zero loses its sign: -0.001 with two decimals gives "0.00".
    if (text.find_first_not_of("-0.") == std::string::npos && !text.empty() && text.front() == '-')
        text.erase(0, 1); // no "-0.00"
    return text;
}

std::string germanNumber(double value, int decimals) {
    std::string text = csvNumber(value, decimals);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// Expects levelDb and phaseDeg to be at least as long as frequencies; they are indexed without a
// check.
std::string responseCsv(const FrequencyResponse& response, const std::string& title) {
    std::string out = "# " + title + "\n";
    for (std::size_t i = 0; i < response.frequencies.size(); ++i)
        out += csvNumber(response.frequencies[i], 3) + "," + csvNumber(response.levelDb[i], 3) + "," +
               csvNumber(response.phaseDeg[i], 2) + "\n";
    return out;
}

std::string distortionCsv(const FrequencyResponse& response, const std::string& title) {
    std::string out = "# " + title + "\n";
    for (std::size_t i = 0; i < response.frequencies.size(); ++i) {
        if (std::isnan(response.harmonicDb[0][i]))
            break; // not even H2 lies in the band from here on
        out += csvNumber(response.frequencies[i], 3);
        // The comma is written even for a missing harmonic, so the columns stay aligned: with H2
        // alone a line ends in "-52.00,,,".
        for (const auto& curve : response.harmonicDb)
            out += "," + (std::isnan(curve[i]) ? std::string() : csvNumber(curve[i], 2));
        out += "\n";
    }
    return out;
}

ReferenceCurve parseReferenceCurve(const std::string& text) {
    ReferenceCurve curve;
    bool phaseEverywhere = true;
    std::istringstream lines(text);
    std::vector<double> phases;
    for (std::string line; std::getline(lines, line);) {
        bool commaDecimal = false;
        const std::vector<std::string> fields = fieldsOf(line, commaDecimal);
        if (fields.size() < 2)
            continue;
        const auto f = numberIn(fields[0], commaDecimal);
        const auto level = numberIn(fields[1], commaDecimal);
        if (!f || !level)
            continue; // a header or a note
        // Zero, negative or repeated frequencies would break the logarithms and the division in
        // logPosition.
        if (*f <= 0 || (!curve.frequencies.empty() && *f <= curve.frequencies.back()))
            throw std::runtime_error("Die Frequenzen der Referenz steigen nicht an (bei " +
                                     germanNumber(*f, 3) + " Hz)");
        curve.frequencies.push_back(*f);
        curve.levelDb.push_back(*level);
        const auto phase = fields.size() >= 3 ? numberIn(fields[2], commaDecimal) : std::nullopt;
        phaseEverywhere = phaseEverywhere && phase.has_value();
        phases.push_back(phase.value_or(0.0));
    }
    if (curve.frequencies.size() < 2)
        throw std::runtime_error(
            "Die Referenz enthält keine Kurve (mindestens zwei Zeilen mit Frequenz und Pegel)");
    // A single point without a phase discards them all, as the filled-in zeros would pass for
    // measured values.
    if (phaseEverywhere)
        curve.phaseDeg = std::move(phases);
    return curve;
}

} // namespace tovin
