#pragma once

#include "FrequencyTexts.h"

#include <cstdint>
#include <string>

namespace tovin {

// The slider's scale: position p stands for 2 x 10^(p / 1000) Hz, one decade per 1000 positions.
namespace sliderscale {

long double frequencyAt(int position);
// Round(2 x 10^(p / 1000)): the whole-hertz frequency the slider writes and the bound fields show.
std::int32_t wholeFrequencyAt(int position);
// Round(1000 x log10(f / 2)), halves to even; f must be positive.
int positionOf(long double frequency);
// The highest position for a sample rate: Round(1000 x log10(Fs div 4)).
int highestPosition(std::int32_t fs);
// The upper bound field's text for a sample rate: Fs div 2.
std::string maxFreqText(std::int32_t fs);

} // namespace sliderscale

// What the core sets on the slider window: the slider's position (the recompute follows the
// frequency), its highest position and the upper bound's text (both follow the sample rate). The
// slider window implements it and hands it to the core once it exists.
class FrequencySliderDisplay {
public:
    virtual ~FrequencySliderDisplay() = default;

    virtual void setSliderPosition(int position) = 0;
    virtual void setHighest(int position) = 0;
    virtual void setMaxFreqText(const std::string& text) = 0;
};

// What the slider's handlers touch: the track bar and the two bound fields of the slider window,
// and the frequency field, the page and the sample rate of the main window.
class FrequencySliderView : public FrequencySliderDisplay {
public:
    virtual int position() const = 0;
    virtual int lowest() const = 0;
    virtual int highest() const = 0;
    virtual void setLowest(int position) = 0;
    virtual std::string minFreqText() const = 0;
    virtual std::string maxFreqText() const = 0;
    virtual void setMinFreqText(const std::string& text) = 0;
    virtual bool sliderWindowActive() const = 0; // the slider window is the program's active window

    virtual std::string frequencyText() const = 0; // fEdit
    virtual void setFrequencyText(const std::string& text) = 0;
    virtual void selectConstantPage() = 0;
    virtual std::int32_t sampleRate() const = 0; // the engine's Fs
};

// The slider window's handlers without widgets. They may throw ConversionError where reading the
// other fields with IntlStrToFloat fails; the window's event boundary shows it.
class FrequencySliderLogic {
public:
    explicit FrequencySliderLogic(FrequencySliderView& view) : m_view(view) {}

    void FreqSliderChange();
    void MinFreqEditExit();
    void MaxFreqEditExit();

    // The position of a frequency field's text, or false when the text is not a positive number
    // (the slider then keeps its position).
    static bool positionOfText(const std::string& frequencyText, int& position);

private:
    FrequencySliderView& m_view;
};

} // namespace tovin
