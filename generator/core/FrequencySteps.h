#pragma once

#include <optional>
#include <string>

namespace tovin {

// The keys that move a frequency field without its spin buttons: Shift+Up/Down by 1 Hz,
// Ctrl+Up/Down by an octave (twice or half the frequency).
enum class FrequencyStep { HertzUp, HertzDown, OctaveUp, OctaveDown };

// The field's new text after the step, with the locale's decimal mark where it has one; nothing
// when the text is no number or the step would leave the spin buttons' range (1 to 22050 Hz),
// so the field stays as it is.
std::optional<std::string> steppedFrequencyText(const std::string& text, FrequencyStep step);

} // namespace tovin
