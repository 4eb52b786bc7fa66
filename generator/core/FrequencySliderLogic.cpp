/*
 * Converts between slider positions and frequencies on a logarithmic scale, and keeps the slider,
 * its two bound fields and the frequency field in step. A slider move writes the frequency text;
 * leaving a bound field either moves that end of the slider or rewrites the field from the end
 * still in force.
 */
#include "FrequencySliderLogic.h"

#include "EngineMath.h"
#include "NumberReaders.h"

#include <cmath>

namespace tovin {

using enginemath::roundToInt32;

namespace sliderscale {

long double frequencyAt(int position) {
    return 2.0L * std::pow(10.0L, static_cast<long double>(position) / 1000.0L);
}

std::int32_t wholeFrequencyAt(int position) {
    return roundToInt32(frequencyAt(position));
}

int positionOf(long double frequency) {
    return roundToInt32(1000.0L * std::log10(frequency / 2.0L));
}

// Fs / 4 is a whole-number division: 22050 gives 5512, so position 3741.
int highestPosition(std::int32_t fs) {
    return positionOf(2.0L * static_cast<long double>(fs / 4));
}

std::string maxFreqText(std::int32_t fs) {
    return std::to_string(fs / 2);
}

} // namespace sliderscale

bool FrequencySliderLogic::positionOfText(const std::string& frequencyText, int& position) {
    float f = 0.0f;
    try {
        f = IntlStrToFloat(frequencyText);
    } catch (const ConversionError&) {
        return false;
    }
    // Negated so that a NaN is refused too; position is then left untouched.
    if (!(f > 0.0f))
        return false;
    position = sliderscale::positionOf(f);
    return true;
}

void FrequencySliderLogic::FreqSliderChange() {
    // Positions set from the main window (then the active one) never write back.
    if (!m_view.sliderWindowActive())
        return;
    m_view.setFrequencyText(std::to_string(sliderscale::wholeFrequencyAt(m_view.position())));
    m_view.selectConstantPage();
}

void FrequencySliderLogic::MinFreqEditExit() {
    const std::string text = m_view.minFreqText();
    if (text.empty())
        return;
    float v = 0.0f;
    const bool valid = TryPointStrToFloat(text, v);
    // The upper bound's text is read only once v is known to be a positive number.
    if (valid && v > 0.0f && IntlStrToFloat(m_view.maxFreqText()) > v) {
        m_view.setLowest(sliderscale::positionOf(v));
        // A frequency now below the range is raised to the new bound.
        if (IntlStrToFloat(m_view.frequencyText()) < v)
            m_view.setFrequencyText(shortestDecimalText(v));
        return;
    }
    m_view.setMinFreqText(std::to_string(sliderscale::wholeFrequencyAt(m_view.lowest())));
}

void FrequencySliderLogic::MaxFreqEditExit() {
    const std::string text = m_view.maxFreqText();
    if (text.empty())
        return;
    float v = 0.0f;
    const bool valid = TryPointStrToFloat(text, v);
    const long double nyquist = static_cast<long double>(m_view.sampleRate()) / 2.0L;
    // Half the sample rate itself is refused: at 48000 an entry of 24000 fails, and with the
    // highest position at 4079 the field goes back to 23990.
    if (valid && v < nyquist && IntlStrToFloat(m_view.minFreqText()) < v) {
        m_view.setHighest(sliderscale::positionOf(v));
        if (IntlStrToFloat(m_view.frequencyText()) > v)
            m_view.setFrequencyText(shortestDecimalText(v));
        return;
    }
    m_view.setMaxFreqText(std::to_string(sliderscale::wholeFrequencyAt(m_view.highest())));
}

} // namespace tovin
