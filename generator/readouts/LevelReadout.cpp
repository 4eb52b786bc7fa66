#include "LevelReadout.h"

#include "EngineState.h"
#include "MemoryToneFields.h"
#include "NumberReaders.h"
#include "ToneFields.h"
#include "ToneLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tovin {

namespace {

// The positive offset halves every sample and adds 16384 in units where full scale is 32767.
constexpr double kOffset = 16384.0 / 32767.0;

double toDb(double amplitude) {
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

double frequencyOf(const ToneFields& fields, ToneText field) {
    try {
        return IntlStrToFloat(fields.text(field));
    } catch (const ConversionError&) {
        return IntlStrToFloat(designText(field));
    }
}

} // namespace

LevelValues levelValues(int level, const ToneShape& tone) {
    // As the level handler derives AmpFactor: 10 ^ ((level - 100) / 20), in single precision.
    const double amplitude = static_cast<float>(std::pow(10.0, (level - 100) / 20.0));
    const double ratio = tone.fs > 0 ? tone.frequency / tone.fs : 0.0;
    const ShapeLevels shape = shapeLevels({tone.wave, tone.bandLimited, ratio});
    LevelValues values;
    if (tone.positiveOffset) {
        const double ac = amplitude * shape.rms / 2.0;
        values.peakDbfs = toDb(kOffset + amplitude * shape.peak / 2.0);
        values.rmsDbfs = toDb(std::sqrt(kOffset * kOffset + ac * ac));
        values.acRmsDbfs = toDb(ac);
    } else {
        values.peakDbfs = toDb(amplitude * shape.peak);
        values.rmsDbfs = values.acRmsDbfs = toDb(amplitude * shape.rms);
    }
    return values;
}

std::optional<int> levelOfText(const std::string& text) {
    try {
        const std::int32_t level = StrToIntStrict(text);
        if (level >= 0 && level <= 100)
            return level;
    } catch (const ConversionError&) {
    }
    return std::nullopt;
}

namespace {

// The level handler's surroundings: nothing outside but the ceiling; its error ends the reading.
class LevelOnly : public ToneContext {
public:
    explicit LevelOnly(std::optional<int> highest) : m_highest(highest) {}
    void setWaveDevice(int) override {}
    bool outputActive() const override { return false; }
    void stopsignal() override {}
    bool freqSliderChecked() const override { return false; }
    void setSliderPosition(int) override {}
    void showError(const std::string&) override { failed = true; }
    std::optional<std::int32_t> highestLevel() const override { return m_highest; }
    bool failed = false;

private:
    std::optional<int> m_highest;
};

} // namespace

std::optional<int> levelAsTyped(const std::string& text, std::optional<int> highest) {
    EngineState state;
    MemoryToneFields fields;
    LevelOnly context(highest);
    ToneLogic logic(state, fields, context);
    fields.bind(&logic);
    fields.setText(ToneText::Amplitude, text);
    // The fields fire nothing for the text they hold already (the design's "100"): the handler runs
    // once more all the same, as the level's ceiling must be applied to it too.
    logic.textChanged(ToneText::Amplitude);
    if (context.failed)
        return std::nullopt;
    return levelOfText(fields.text(ToneText::Amplitude));
}

ToneShape toneShapeOf(const ToneFields& fields, std::int32_t fs) {
    ToneShape tone;
    tone.wave = fields.waveFormIndex();
    tone.positiveOffset = fields.isChecked(ToneCheck::chkPositiveOffset);
    tone.bandLimited = fields.signalOptions().bandLimited;
    tone.fs = fs;
    tone.frequency =
        fields.activePage() == TonePage::Constant
            ? frequencyOf(fields, ToneText::fEdit)
            : std::min(frequencyOf(fields, ToneText::fInit), frequencyOf(fields, ToneText::fFinal));
    return tone;
}

std::string decibelText(double db) {
    if (std::isinf(db) && db < 0)
        return "-\u221e";
    char text[32];
    // No "-0,0": a value that rounds to zero reads as zero.
    std::snprintf(text, sizeof text, "%.1f", std::fabs(db) < 0.05 ? 0.0 : db);
    std::string shown = text;
    std::replace(shown.begin(), shown.end(), '.', ',');
    return shown;
}

std::string peakText(const LevelValues& values) {
    return decibelText(values.peakDbfs) + " dBFS";
}

std::string rmsText(const LevelValues& values) {
    return "RMS " + decibelText(values.rmsDbfs) + " dBFS";
}

} // namespace tovin
