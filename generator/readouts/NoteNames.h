#pragma once

#include <optional>
#include <string>

namespace tovin {

// The concert pitch: the frequency of A4, 440 Hz unless the user sets another from 415 to 466 Hz
// (baroque to high orchestral pitch).
struct ConcertPitch {
    static constexpr double kStandard = 440.0;
    static constexpr double kLowest = 415.0;
    static constexpr double kHighest = 466.0;
    static bool allowed(double hz) { return hz >= kLowest && hz <= kHighest; }
};

// The nearest note of equal temperament and how far the frequency lies from it.
struct NearestNote {
    std::string name; // "A4", "C#5": scientific pitch notation with sharps, C4 the middle C
    int cents = 0;    // -50 to 50
};

// Nothing for a frequency that is not a positive finite number.
std::optional<NearestNote> nearestNote(double hz, double a4 = ConcertPitch::kStandard);
// "A4", or with the deviation "C#5 +12 ct", "C5 -12 ct"; empty when there is no note.
std::string noteText(double hz, double a4 = ConcertPitch::kStandard);

// A typed note: a letter A to G (either case; H for the German B natural), optionally # or b
// (also the signs ♯ and ♭), an octave (-1 to 10), optionally a deviation as noteText writes it
// ("+12 ct", "-5 cent"): "A4", "c#5", "Bb3", "C#5 +12 ct". Blanks around the text are ignored.
std::optional<double> noteFrequency(const std::string& text, double a4 = ConcertPitch::kStandard);
// Whether the text can still become such a note by typing on ("C", "c#", "Bb", "A4 +"), or is one.
bool couldBecomeNote(const std::string& text);

// A frequency as the fields take it: the shortest decimal text of the value rounded to 0.01 Hz
// (0.001 Hz below 20 Hz), so it is within a small part of a cent of the note.
std::string frequencyFieldText(double hz);

} // namespace tovin
