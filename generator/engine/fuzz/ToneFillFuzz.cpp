// Fuzz target: the recompute over arbitrary tone field texts, then buffers filled as the output asks
// for them, at any of the output settings the lists offer.
#include "EngineState.h"
#include "MemoryToneFields.h"
#include "SampleSynth.h"
#include "ToneLogic.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads the input front to back; past its end everything is zero or empty.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Text up to the next 0x00 byte (which is consumed).
    std::string text() {
        std::string t;
        while (m_pos < m_size && m_data[m_pos] != 0)
            t.push_back(static_cast<char>(m_data[m_pos++]));
        ++m_pos;
        return t;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

constexpr std::array<const char*, 5> kBandwidths{"5512.5", "11025", "22050", "24000", "48000"};
// Small buffers (the output allows 512 and up): what a buffer holds does not depend on its size,
// and the fuzzer tries many more inputs per second.
constexpr std::array<int, 4> kBufferBytes{512, 1000, 2048, 4096};
constexpr std::array<tovin::ToneText, 7> kTexts{
    tovin::ToneText::fEdit,     tovin::ToneText::fInit,  tovin::ToneText::fFinal,   tovin::ToneText::Duration,
    tovin::ToneText::Amplitude, tovin::ToneText::Pulses, tovin::ToneText::DutyCycle};
constexpr std::array<tovin::ToneCheck, 4> kChecks{tovin::ToneCheck::PulsedOn, tovin::ToneCheck::chkLoop,
                                                  tovin::ToneCheck::chkPositiveOffset,
                                                  tovin::ToneCheck::Logarithmic};

// The output and window around the handlers, as far as they answer back.
class QuietContext : public tovin::ToneContext {
public:
    explicit QuietContext(bool active) : m_active(active) {}
    void setWaveDevice(int) override {}
    bool outputActive() const override { return m_active; }
    void stopsignal() override { m_active = false; }
    bool freqSliderChecked() const override { return true; }
    void setSliderPosition(int) override {}
    void showError(const std::string&) override {}

private:
    bool m_active;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovin;
    Input in(data, size);
    const std::uint8_t settings = in.byte();
    EngineState state;
    MemoryToneFields fields;
    QuietContext context(settings & 0x40);
    ToneLogic logic(state, fields, context);
    fields.bind(&logic);

    fields.setBandwidthText(kBandwidths[settings % kBandwidths.size()]);
    const int bits = settings & 0x80 ? 8 : 16;
    const int bufferBytes = kBufferBytes[(settings >> 3) % kBufferBytes.size()];
    fields.setWaveFormIndex(static_cast<int>(in.byte() % 4) - 1);
    fields.setActivePage(in.byte() & 1 ? TonePage::Sweep : TonePage::Constant);
    const std::uint8_t checks = in.byte();
    for (std::size_t i = 0; i < kChecks.size(); ++i)
        fields.setChecked(kChecks[i], checks & (1u << i));
    // Each text as typed fires its change handler; the field's exit runs the recompute.
    for (const ToneText field : kTexts)
        fields.setText(field, in.text());

    // A last byte, where there is one, picks a wider resolution and the dither.
    const std::uint8_t wide = in.byte();
    const SampleEncoding encoding =
        wide & 0x80 ? resolutionEncoding(wide % resolutionEncodings().size()) : *encodingWithBits(bits);
    fields.setSignalOptions(SignalOptions{.dither = (wide & 0x40) != 0, .seed = wide});

    logic.runGuarded([&] { logic.fEditExit(); });
    state.SampleCount = 0;
    state.Phase = 0.0;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bufferBytes));
    // A few rounds, with a field changed while playing as a user would.
    for (int round = 0; round < 6; ++round) {
        int bytes = bufferBytes;
        if (!AudioOut1FillBuffer(state, fields, encoding, buffer.data(), bytes))
            break;
        if (round == 2) {
            fields.setText(kTexts[in.byte() % kTexts.size()], in.text());
            logic.runGuarded([&] { logic.fEditExit(); });
        }
    }
    return 0;
}
