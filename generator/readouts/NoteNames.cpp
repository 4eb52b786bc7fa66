/*
 * Converts between frequencies and note names with a deviation in cents, relative to a given pitch
 * for A4. Both directions count semitones from C0. Typed text goes through readNote, which takes
 * letter, accidental and octave off the front and hands the rest to readCents. The resulting
 * Reading serves noteFrequency, which needs a whole note, and couldBecomeNote, which also accepts
 * an unfinished one.
 */
#include "NoteNames.h"

#include "FrequencyTexts.h"

#include <cctype>
#include <cmath>
#include <string_view>

namespace tovin {

namespace {

// Semitones of A4 above C0, and the names of the twelve semitones from C.
constexpr int kA4FromC0 = 57;
constexpr const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The parts of a typed note, read from the front. `complete` tells whether the text is a whole
// note, `prefix` whether what has been read so far could go on to one.
struct Reading {
    bool complete = false;
    bool prefix = false;
    int semitone = 0; // from C0
    double cents = 0.0;
};

// Both b and h mean the B natural at 11; B flat needs an accidental, as in "Bb4".
int letterSemitone(char c) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'c':
        return 0;
    case 'd':
        return 2;
    case 'e':
        return 4;
    case 'f':
        return 5;
    case 'g':
        return 7;
    case 'a':
        return 9;
    case 'b':
    case 'h':
        return 11;
    default:
        return -1;
    }
}

// "+12 ct", "-5 cent", "+3,5 cents", "+12": a sign, digits, an optional decimal part, a blank or
// none, a unit or none. Empty: no deviation.
void readCents(std::string_view rest, Reading& r) {
    rest = trimmed(rest);
    if (rest.empty()) {
        r.complete = true;
        r.prefix = true;
        return;
    }
    double sign = 1.0;
    if (rest.front() == '+' || rest.front() == '-') {
        sign = rest.front() == '-' ? -1.0 : 1.0;
        rest.remove_prefix(1);
    } else if (startsWith(rest, "\u2212")) {
        sign = -1.0;
        // The minus sign U+2212 takes three bytes in UTF-8.
        rest.remove_prefix(3);
    } else {
        // Both flags are still false here, so a text such as "A4x" is refused.
        return; // no sign: no deviation
    }
    double value = 0.0;
    int digits = 0;
    // A fourth digit stays in the rest, is then read as part of the unit and makes the text fail.
    while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front())) && digits < 3) {
        value = value * 10 + (rest.front() - '0');
        rest.remove_prefix(1);
        ++digits;
    }
    if (!rest.empty() && (rest.front() == ',' || rest.front() == '.') && digits > 0) {
        rest.remove_prefix(1);
        double scale = 0.1;
        while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front())) && scale > 1e-3) {
            value += (rest.front() - '0') * scale;
            scale /= 10;
            rest.remove_prefix(1);
        }
    }
    if (digits == 0) {
        // A sign alone, as in "A4 +", may still go on to a deviation; a sign followed by something
        // else may not.
        r.prefix = rest.empty();
        return;
    }
    // More than half a semitone belongs to the neighbouring note, so "A4 +60" is refused, with
    // both flags left false.
    if (value > 50.0)
        return;
    rest = trimmed(rest);
    // The unit: "ct", "cent" or "cents", any case, or its start while typing.
    std::string unit;
    for (const char c : rest)
        unit += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool whole = unit.empty() || unit == "ct" || unit == "cent" || unit == "cents";
    const bool start = std::string_view("cents").substr(0, unit.size()) == unit ||
                       std::string_view("ct").substr(0, unit.size()) == unit;
    r.prefix = whole || start;
    r.complete = whole;
    r.cents = sign * value;
}

// Reads "C#5 +12 ct" as letter 0, accidental 1 and octave 5, giving semitone 12 * 5 + 0 + 1 = 61
// and 12 cents. Each early return leaves complete false; prefix then tells whether more typing
// could help.
Reading readNote(std::string_view text) {
    Reading r;
    text = trimmed(text);
    if (text.empty())
        return r;
    const int letter = letterSemitone(text.front());
    if (letter < 0)
        return r;
    text.remove_prefix(1);
    r.prefix = true;
    int accidental = 0;
    if (startsWith(text, "#") || startsWith(text, "b")) {
        accidental = text.front() == '#' ? 1 : -1;
        text.remove_prefix(1);
    } else if (startsWith(text, "\u266f") || startsWith(text, "\u266d")) {
        accidental = startsWith(text, "\u266f") ? 1 : -1;
        text.remove_prefix(3);
    }
    if (text.empty())
        return r;
    bool negative = false;
    // A minus before the digits belongs to the octave, as in "C-1"; one after them starts the
    // cents.
    if (text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
        if (text.empty())
            return r;
    }
    int octave = 0;
    int digits = 0;
    while (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front()))) {
        octave = octave * 10 + (text.front() - '0');
        text.remove_prefix(1);
        if (++digits > 2) {
            r.prefix = false;
            return r;
        }
    }
    if (digits == 0) {
        r.prefix = false;
        return r;
    }
    if (negative)
        octave = -octave;
    if (octave < -1 || octave > 10) {
        r.prefix = false;
        return r;
    }
    // From here the rest of the text decides, so the flag is cleared and readCents sets it again.
    r.prefix = false;
    // The accidental may cross the octave: "Cb4" gives 48 + 0 - 1 = 47, the same semitone as B3.
    r.semitone = 12 * octave + letter + accidental;
    readCents(text, r);
    return r;
}

} // namespace

// With A4 at 440, 450 Hz lies 12 * log2(450 / 440) = 0.389 above semitone 57, which gives A4 and
// 39 cents. The negated comparisons also refuse NaN.
std::optional<NearestNote> nearestNote(double hz, double a4) {
    if (!(hz > 0.0) || !std::isfinite(hz) || !(a4 > 0.0))
        return std::nullopt;
    const double semitones = 12.0 * std::log2(hz / a4) + kA4FromC0;
    // Far outside any hearing the name would have no meaning (nor an octave a field could show).
    if (!(std::fabs(semitones) < 1e6))
        return std::nullopt;
    auto nearest = static_cast<long>(std::lround(semitones));
    int cents = static_cast<int>(std::lround((semitones - static_cast<double>(nearest)) * 100.0));
    if (cents > 50 || cents < -50) { // only by rounding at exactly half a semitone
        nearest += cents > 0 ? 1 : -1;
        cents += cents > 0 ? -100 : 100;
    }
    // Integer division cuts toward zero, so notes below C0 need rounding down by hand. Semitone -1
    // gives octave -(12 / 12) = -1 and index 11, a B; a plain division would give index -1,
    // outside kNames.
    const long octave = nearest >= 0 ? nearest / 12 : -((-nearest + 11) / 12);
    const long index = nearest - 12 * octave;
    return NearestNote{kNames[index] + std::to_string(octave), cents};
}

std::string noteText(double hz, double a4) {
    const std::optional<NearestNote> note = nearestNote(hz, a4);
    if (!note)
        return {};
    if (note->cents == 0)
        return note->name;
    return note->name + (note->cents > 0 ? " +" : " -") + std::to_string(std::abs(note->cents)) + " ct";
}

// "A4 +12 ct" at 440 gives 440 * 2^(0.12 / 12), about 443.06 Hz. An unfinished note such as "A"
// gives nothing.
std::optional<double> noteFrequency(const std::string& text, double a4) {
    const Reading r = readNote(text);
    if (!r.complete || !(a4 > 0.0))
        return std::nullopt;
    return a4 * std::pow(2.0, (r.semitone - kA4FromC0 + r.cents / 100.0) / 12.0);
}

// Accepts steps on the way to a note, such as "C#" or "A4 +5 c". An empty text gives false.
bool couldBecomeNote(const std::string& text) {
    const Reading r = readNote(text);
    return r.complete || r.prefix;
}

std::string frequencyFieldText(double hz) {
    // Low notes lie closer together in hertz, so they keep three decimals instead of two: 8.1758
    // becomes 8.176, and 261.6256 becomes 261.63.
    const double step = hz < 20.0 ? 1000.0 : 100.0;
    return shortestDecimalText(static_cast<float>(std::round(hz * step) / step));
}

} // namespace tovin
