#include "ToneLogic.h"

#include "EngineMath.h"
#include "FrequencyLimits.h"
#include "NumberReaders.h"

#include <cmath>
#include <string>

namespace tovin {

using namespace enginemath;

namespace {

// Reads a frequency text; an unreadable one is replaced by `repair` (which fires its change handler).
void readOrRepair(ToneFields& fields, ToneText field, const char* repair) {
    try {
        IntlStrToFloat(fields.text(field));
    } catch (const ConversionError&) {
        fields.setText(field, repair);
    }
}

// While typing, an unreadable frequency becomes "1000" at once (for all three fields); an empty one
// waits until the field is left.
void repairWhileTyping(ToneFields& fields, ToneText field) {
    if (!fields.text(field).empty())
        readOrRepair(fields, field, "1000");
}

} // namespace

std::int32_t FsFromBandwidth(const std::string& bandwidthText) {
    return roundToInt32(2.0L * IntlStrToFloat(bandwidthText));
}

ToneLogic::ToneLogic(EngineState& state, ToneFields& fields, ToneContext& context)
    : m_state(state), m_fields(fields), m_context(context) {}

void ToneLogic::fEditExit() {
    EngineState& s = m_state;

    readOrRepair(m_fields, ToneText::fEdit, "1000");
    readOrRepair(m_fields, ToneText::fInit, "100");
    readOrRepair(m_fields, ToneText::fFinal, "10000");

    m_context.setWaveDevice(m_fields.waveDeviceIndex() - 1);

    // An unreadable bandwidth (nothing selected) ends the recompute with the conversion error.
    s.Fs = FsFromBandwidth(m_fields.bandwidthText());

    s.PulsesPerSec = LenientWholeNumber(m_fields.text(ToneText::Pulses));
    // Changing the mark runs PulsedOnClick, and with it a whole nested recompute, right here.
    m_fields.setChecked(ToneCheck::PulsedOn, s.PulsesPerSec > 0);

    const float duty = toSingle(LenientDecimal(m_fields.text(ToneText::DutyCycle)));
    s.DutyFraction = toSingle(static_cast<long double>(duty) / 100.0L);

    s.PositiveOffsetOn = m_fields.isChecked(ToneCheck::chkPositiveOffset);

    // All three frequencies must be playable whichever page is shown; otherwise the period, ratios
    // and sweep constants of the last good recompute stay in force.
    // Told first, so that a window can show which field holds the tone back.
    m_context.frequenciesChecked(s.Fs);
    long double freq[3] = {};
    for (int i = 0; i < 3; ++i) {
        freq[i] = IntlStrToFloat(m_fields.text(kFrequencyFields[i]));
        if (!frequencyAllowed(freq[i], s.Fs)) {
            if (m_context.outputActive())
                m_context.stopsignal();
            return;
        }
    }
    const long double fConst = freq[0], fInit = freq[1], fFinal = freq[2];
    // The right ear of a beat plays the tone plus the beat: where that reaches Fs / 2 the tone is
    // refused as a field outside the range is, rather than heard folded back.
    const StereoOptions stereo = m_fields.stereoOptions();
    const bool sweep = m_fields.activePage() == TonePage::Sweep;
    if (!(sweep ? rightEarAllowed(fInit, stereo, s.Fs) && rightEarAllowed(fFinal, stereo, s.Fs)
                : rightEarAllowed(fConst, stereo, s.Fs))) {
        if (m_context.outputActive())
            m_context.stopsignal();
        return;
    }

    if (m_context.freqSliderChecked())
        m_context.setSliderPosition(roundToInt32(1000.0L * std::log10(fConst / 2.0L)));

    // Period seconds x Fs saturates instead of overflowing on a huge Duration text.
    s.ToneSamples =
        clampToInt32(static_cast<std::int64_t>(LenientWholeNumber(m_fields.text(ToneText::Duration))) * s.Fs);

    const long double fs = s.Fs;
    if (m_fields.activePage() == TonePage::Constant) {
        s.StartRatio = toSingle(fConst / fs);
        s.FinalRatio = s.StartRatio;
        s.PhaseInc = toDouble(s.StartRatio * kTwoPi);
        s.SweepAddend = 0.0f;
        s.SweepFactor = 1.0f;
        return;
    }

    s.StartRatio = toSingle(fInit / fs);
    s.FinalRatio = toSingle(fFinal / fs);
    s.PhaseInc = toDouble(s.StartRatio * kTwoPi);
    // Steps between the first and the last sample of the period.
    const long double steps = static_cast<long double>(s.ToneSamples) - 1.0L;
    if (m_fields.isChecked(ToneCheck::Logarithmic)) {
        s.SweepFactor = toSingle(std::exp((std::log(static_cast<long double>(s.FinalRatio)) -
                                           std::log(static_cast<long double>(s.StartRatio))) /
                                          steps));
        s.SweepAddend = 0.0f;
    } else {
        s.SweepFactor = 1.0f;
        s.SweepAddend = toSingle((static_cast<long double>(s.FinalRatio) - s.StartRatio) * kTwoPi / steps);
    }
}

void ToneLogic::fEditChange() {
    repairWhileTyping(m_fields, ToneText::fEdit);
}

void ToneLogic::fInitChange() {
    repairWhileTyping(m_fields, ToneText::fInit);
}

void ToneLogic::fFinalChange() {
    repairWhileTyping(m_fields, ToneText::fFinal);
}

void ToneLogic::AmplitudeChange() {
    // Keep the level text in 0..100; anything unreadable, including a lone minus sign, becomes "100".
    try {
        if (m_fields.text(ToneText::Amplitude).empty()) {
            m_fields.setText(ToneText::Amplitude, "100");
        } else {
            if (IntlStrToFloat(m_fields.text(ToneText::Amplitude)) > 100.0f)
                m_fields.setText(ToneText::Amplitude, "100");
            if (IntlStrToFloat(m_fields.text(ToneText::Amplitude)) < 0.0f)
                m_fields.setText(ToneText::Amplitude, "0");
            // A ceiling set by the user is not passed, whoever writes the level.
            const std::optional<std::int32_t> highest = m_context.highestLevel();
            if (highest && IntlStrToFloat(m_fields.text(ToneText::Amplitude)) > static_cast<float>(*highest))
                m_fields.setText(ToneText::Amplitude, std::to_string(*highest));
        }
    } catch (const ConversionError&) {
        m_fields.setText(ToneText::Amplitude, "100");
    }
    // A level such as 50.5 passes the guard but is no whole number: the conversion error escapes.
    const std::int32_t level = StrToIntStrict(m_fields.text(ToneText::Amplitude));
    m_state.AmpFactor = toSingle(std::pow(10.0L, (static_cast<long double>(level) - 100.0L) / 20.0L));
}

void ToneLogic::AmplitudeExit() {
    std::int32_t level = LenientWholeNumber(m_fields.text(ToneText::Amplitude));
    if (level < 0)
        level = 0;
    if (level > 100)
        level = 100;
    m_fields.setText(ToneText::Amplitude, std::to_string(level));
}

void ToneLogic::PulsedOnClick() {
    const bool pulsed = m_fields.isChecked(ToneCheck::PulsedOn);
    m_fields.setPulseControlsEnabled(pulsed);
    if (pulsed) {
        if (m_fields.text(ToneText::Pulses) == "0")
            m_fields.setText(ToneText::Pulses, "1");
    } else {
        m_fields.setText(ToneText::Pulses, "0");
    }
    fEditExit();
}

bool ToneLogic::SignalTypeChanging() {
    m_fields.setSweepControlsEnabled(true);
    return true;
}

void ToneLogic::textChanged(ToneText field) {
    switch (field) {
    case ToneText::fEdit:
        runGuarded([this] { fEditChange(); });
        break;
    case ToneText::fInit:
        runGuarded([this] { fInitChange(); });
        break;
    case ToneText::fFinal:
        runGuarded([this] { fFinalChange(); });
        break;
    case ToneText::Amplitude:
        runGuarded([this] { AmplitudeChange(); });
        break;
    default:
        break;
    }
}

void ToneLogic::clicked(ToneCheck box) {
    switch (box) {
    case ToneCheck::PulsedOn:
        runGuarded([this] { PulsedOnClick(); });
        break;
    case ToneCheck::chkLoop:
    case ToneCheck::chkPositiveOffset:
        runGuarded([this] { fEditExit(); });
        break;
    case ToneCheck::Logarithmic:
        break;
    }
}

void ToneLogic::runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const ConversionError& e) {
        m_context.showError(e.what());
    }
}

} // namespace tovin
