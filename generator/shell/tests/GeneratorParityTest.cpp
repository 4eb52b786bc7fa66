// The main window and the headless generator (the renderer's and --play's) are two faces of one
// core: given the same tone fields and output settings, they must play the same bytes. The window
// is driven as a user would drive it, the headless generator as a script line and the command
// line's options set it.
#include "ShellTestSupport.h"

#include "HeadlessGenerator.h"
#include "OutputChoices.h"
#include "WaveFormList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

namespace tovin::testing {
namespace {

// A case names only what differs from these defaults. The frequency counts only without a sweep;
// initial, final and logarithmic only with one.
struct ParityCase {
    const char* name;
    // Output settings as list positions (OutputChoices.h).
    int bandwidth = kDefaultBandwidthIndex;
    int resolution = kDefaultResolutionIndex;
    int buffers = kDefaultBufferCountIndex;
    int bufferSize = kDefaultBufferSizeIndex;
    int wave = 0;
    bool positiveOffset = false;
    // The tone fields.
    bool sweep = false;
    const char* frequency = "1000";
    const char* initial = "100";
    const char* final = "10000";
    bool logarithmic = true;
    const char* amplitude = "100";
    bool pulsed = false;
    // Stays 0 in a case without pulses: a rate such as 5 makes the window's recompute turn the
    // pulse switch on by itself.
    const char* pulses = "0";
    const char* dutyCycle = "50";
};

std::vector<ParityCase> parityCases() {
    std::vector<ParityCase> cases;
    // Each call starts from a fresh ParityCase, so nothing set for one case carries over to the
    // next.
    auto add = [&cases](const char* name, auto&& set) {
        ParityCase c;
        c.name = name;
        set(c);
        cases.push_back(c);
    };
    add("sineDefaults", [](ParityCase&) {});
    add("square8Bit5512", [](ParityCase& c) {
        c.wave = 1, c.resolution = 0, c.bandwidth = 0, c.buffers = 0, c.bufferSize = 0, c.frequency = "440";
    });
    add("triangleOffset48000", [](ParityCase& c) {
        c.wave = 2, c.bandwidth = 4, c.positiveOffset = true, c.amplitude = "50", c.frequency = "3000";
    });
    add("linearSweep8Bit", [](ParityCase& c) {
        c.sweep = true, c.logarithmic = false, c.initial = "100", c.final = "5000", c.bandwidth = 2,
        c.resolution = 0, c.buffers = 1, c.bufferSize = 1;
    });
    add("logSweepSquare24000", [](ParityCase& c) {
        c.sweep = true, c.wave = 1, c.initial = "200", c.final = "8000", c.bandwidth = 3;
    });
    add("pulsesSine", [](ParityCase& c) { c.pulsed = true, c.pulses = "5", c.dutyCycle = "30"; });
    add("pulsesTriangleOffset8Bit", [](ParityCase& c) {
        c.pulsed = true, c.pulses = "12", c.dutyCycle = "70", c.wave = 2, c.positiveOffset = true,
        c.resolution = 0, c.amplitude = "80", c.bufferSize = 1;
    });
    add("pulsedSweepLargeBuffers", [](ParityCase& c) {
        c.sweep = true, c.initial = "5000", c.final = "300", c.pulsed = true, c.pulses = "3", c.wave = 2,
        c.bandwidth = 4, c.bufferSize = 4, c.buffers = 0, c.amplitude = "20";
    });
    return cases;
}

struct Played {
    std::vector<std::uint8_t> bytes;
    AudioFormat format;
    int bufferBytes = 0;
    int numBuffers = 0;
};

// Every tone lasts one second and does not loop, so it ends by itself.
constexpr const char* kDuration = "1";

// Chooses an item as a user does. Setting the index alone does not emit activated, and the
// settings' handlers hang on that signal, so without the second line the list would show a choice
// the core never heard of.
void pick(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

Played playInWindow(const ParityCase& c) {
    ConfigHome configHome;
    auto backend = std::make_unique<OfflineSink>();
    // Taken before the move below, which leaves the unique_ptr empty; the results are read through
    // it while the window still lives.
    OfflineSink* sink = backend.get();
    GeneratorSetup setup;
    setup.backend = std::move(backend);
    setup.devices.push_back({"test:Card", "Card"});
    TfrmGenerator window(std::move(setup));
    EXPECT_TRUE(showAndActivate(window));
    TfrmGeneratorUi& ui = window.ui();

    // The bandwidth comes before the frequencies: its handler cuts a field above the new limit, so
    // a later choice could change a frequency already entered.
    pick(ui.FSList, c.bandwidth);
    pick(ui.cboSoundQuality, c.resolution);
    pick(ui.Buffers, c.buffers);
    pick(ui.BufferSizeEdit, c.bufferSize);
    pick(ui.WaveForm, c.wave);
    ui.chkLoop->setChecked(false);
    ui.chkPositiveOffset->setChecked(c.positiveOffset);
    ui.PulsedOn->setChecked(c.pulsed);
    // Set after the switch, because switching the pulses on turns a rate of 0 into 1; the case's
    // own rate must come last.
    ui.Pulses->setText(QString::fromLatin1(c.pulses));
    ui.DutyCycle->setText(QString::fromLatin1(c.dutyCycle));
    ui.Duration->setText(QString::fromLatin1(kDuration));
    ui.Amplitude->setText(QString::fromLatin1(c.amplitude));
    if (c.sweep) {
        ui.SignalType->setCurrentIndex(1);
        ui.Logarithmic->setChecked(c.logarithmic);
        ui.fInit->setText(QString::fromLatin1(c.initial));
        ui.fFinal->setText(QString::fromLatin1(c.final));
    } else {
        ui.fEdit->setText(QString::fromLatin1(c.frequency));
    }
    ui.OnButton->click();
    // Two waits: the first shows that sound came out at all, the second that the tone then ended
    // without a second click.
    EXPECT_TRUE(waitFor([&] { return !sink->playedBytes().empty(); }));
    EXPECT_TRUE(waitFor([&] { return !window.core().playing(); }, 20000));
    return {sink->playedBytes(), sink->openedFormat(), sink->openedBufferBytes(), sink->openedNumBuffers()};
}

Played playHeadless(const ParityCase& c) {
    HeadlessSettings settings;
    // Bandwidth, buffer count and buffer size are handed over as values, so the case's positions
    // are looked up first; resolution and wave form are handed over as positions.
    settings.bandwidth = bandwidthChoices()[static_cast<std::size_t>(c.bandwidth)];
    settings.soundQualityIndex = c.resolution;
    settings.buffers = bufferCountChoices()[static_cast<std::size_t>(c.buffers)];
    settings.bufferSize = bufferSizeChoices()[static_cast<std::size_t>(c.bufferSize)];
    settings.waveForm = c.wave;
    settings.positiveOffset = c.positiveOffset;
    auto backend = std::make_unique<OfflineSink>();
    OfflineSink* sink = backend.get();
    // Declared before the generator that is given it, so it is destroyed after it.
    HeadlessObserver observer;
    HeadlessGenerator generator(settings, std::move(backend), observer);
    ToneFields& fields = generator.fields();

    fields.setChecked(ToneCheck::chkLoop, false);
    fields.setChecked(ToneCheck::PulsedOn, c.pulsed);
    fields.setText(ToneText::Pulses, c.pulses);
    fields.setText(ToneText::DutyCycle, c.dutyCycle);
    fields.setText(ToneText::Duration, kDuration);
    fields.setText(ToneText::Amplitude, c.amplitude);
    if (c.sweep) {
        fields.setActivePage(TonePage::Sweep);
        fields.setChecked(ToneCheck::Logarithmic, c.logarithmic);
        fields.setText(ToneText::fInit, c.initial);
        fields.setText(ToneText::fFinal, c.final);
    } else {
        fields.setText(ToneText::fEdit, c.frequency);
    }
    generator.switchOnOrOff();
    EXPECT_TRUE(waitFor([&] { return !generator.core().playing(); }, 20000));
    return {sink->playedBytes(), sink->openedFormat(), sink->openedBufferBytes(), sink->openedNumBuffers()};
}

TEST(GeneratorParity, TheWindowAndTheHeadlessGeneratorPlayTheSameBytes) {
    ModalWatcher watcher;
    for (const ParityCase& c : parityCases()) {
        SCOPED_TRACE(c.name);
        const Played window = playInWindow(c);
        const Played headless = playHeadless(c);
        const int bytesPerSample = c.resolution == 0 ? 1 : 2;
        // The rate is twice the bandwidth chosen. The second was heard in whole buffers (all but
        // the last one's part), and never less than the first round, which is queued whole.
        const double bandwidth = std::stod(bandwidthChoices()[static_cast<std::size_t>(c.bandwidth)]);
        // Doubled first, then cut to an integer: 5512.5 gives 11025, while cutting first would
        // give 11024.
        EXPECT_EQ(window.format.rate, static_cast<int>(2 * bandwidth));
        const int played = static_cast<int>(window.bytes.size());
        // The bytes in one second. At a rate of 22050 with two bytes a sample that is 44100; with
        // four buffers of 16384 bytes the sink must then have played more than 27716 bytes and, as
        // the first round alone is 65536, at most 65536.
        const int second = window.format.rate * bytesPerSample;
        EXPECT_GT(played, second - window.bufferBytes);
        EXPECT_LE(played, std::max(second, window.numBuffers * window.bufferBytes));
        EXPECT_EQ(window.format.rate, headless.format.rate);
        EXPECT_EQ(window.format.bits(), headless.format.bits());
        EXPECT_EQ(window.format.bits(), bytesPerSample * 8);
        EXPECT_EQ(window.bufferBytes, headless.bufferBytes);
        EXPECT_EQ(window.numBuffers, headless.numBuffers);
        // Stops the whole test, later cases included, since comparing contents of different
        // lengths would say nothing more.
        ASSERT_EQ(window.bytes.size(), headless.bytes.size());
        EXPECT_TRUE(window.bytes == headless.bytes);
    }
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(watcher.seen().empty()) << watcher.seen().front();
}

} // namespace
} // namespace tovin::testing
