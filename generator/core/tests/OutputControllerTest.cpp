// Output switching: OnButtonClick, the start/stop notifications, and the bandwidth and resolution
// choices, run on the real engine and the offline sink.
#include "EventLoop.h"
#include "GeneratorCore.h"
#include "MemoryToneFields.h"
#include "OfflineSink.h"
#include "RecordingView.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tovin;
using tovin::test::RecordingView;
namespace tovin {
// The core's own tests set its state where no operation would.
struct GeneratorCoreInside {
    // Returns a mutable reference, so a test can plant stale values before a start and check that
    // the start clears them.
    static EngineState& state(GeneratorCore& core) { return core.m_state; }
};
} // namespace tovin

using tovin::test::runUntil;

namespace {

// The messages are compared as whole strings, so this text must match the one the core shows to
// the last character, the closing carriage return included.
const std::string kErrorPrefix = "Soundcard Error! The system message returned by ALSA was: \r";

struct Generator {
    MemoryToneFields fields;
    RecordingView view;
    // The core takes ownership of the sink through the unique_ptr below; this raw pointer is only
    // for looking inside and is valid as long as core lives. The fields, view and sink are
    // declared before core because its initialiser uses them.
    OfflineSink* sink = new OfflineSink;
    GeneratorCore core{fields, view, std::unique_ptr<AudioBackend>(sink), {"card_a", "card_b"}};

    explicit Generator(const std::string& bandwidth = "22050") {
        test::app();
        core.bindFields(fields);
        core.attachSlider(&view);
        fields.setBandwidthText(bandwidth);
        view.buffers = "2";
        view.bufferSize = "4096";
        // Must come after the bandwidth and buffer settings, which it reads. By default they give
        // 44100 samples/s and two buffers of 4096 bytes, which at 16 bits mono hold 2048 samples
        // each.
        core.applyOutputSettingsAtCreation();
    }

    bool running() const { return core.signalRunning(); }
    bool waitForStart() {
        return runUntil([&] { return running(); }, 5000);
    }
    bool waitForStop() {
        // Both conditions are needed: playing() already drops inside the call that stops the tone,
        // while signalRunning() follows once the event loop has delivered the stop notification.
        return runUntil([&] { return !running() && !core.playing(); }, 10000);
    }
    // Index of the first entry with this name. An event that was not logged gets log.size(), which
    // is larger than every real index, so an order check fails when its left-hand event is absent.
    std::size_t position(const std::string& event) const {
        const auto it = std::find(view.log.begin(), view.log.end(), event);
        return static_cast<std::size_t>(it - view.log.begin());
    }
};

} // namespace

TEST(OutputController, SwitchOnOpensTheOutputFromTheSettingsAndTurnsTheLampLime) {
    Generator g;
    g.fields.setWaveDeviceIndex(2);
    // Leftovers of an earlier tone. If the start did not reset the count, the two buffers would
    // bring it to 999 + 4096 = 5095 instead of the 4096 expected below.
    GeneratorCoreInside::state(g.core).SampleCount = 999;
    GeneratorCoreInside::state(g.core).Phase = 1.0;
    g.core.switchOnOrOff();

    EXPECT_TRUE(g.core.playing());
    EXPECT_FALSE(g.view.settingsEnabled);
    EXPECT_EQ(g.sink->openedFormat().rate, 44100);
    EXPECT_EQ(g.sink->openedFormat().channels, 1);
    EXPECT_EQ(g.sink->openedFormat().bits(), 16);
    EXPECT_EQ(g.sink->openedNumBuffers(), 2);
    EXPECT_EQ(g.sink->openedBufferBytes(), 4096);
    EXPECT_EQ(g.sink->openedDevice(), "card_b"); // item 2: the second device listed
    // Both buffers were filled from a fresh start before Start returned: 2 x 2048 samples.
    EXPECT_EQ(g.core.engineState().SampleCount, 4096);
    EXPECT_FALSE(g.running()) << "the start notification comes through the event loop";
    EXPECT_FALSE(g.view.ledRunning);

    ASSERT_TRUE(g.waitForStart());
    EXPECT_TRUE(g.view.ledRunning);
    EXPECT_TRUE(g.view.messages.empty());
    g.core.switchOnOrOff();
    ASSERT_TRUE(g.waitForStop());
}

TEST(OutputController, SwitchOffByTheButtonNeverFlashesOtherStopsDo) {
    struct Case {
        const char* how;
        bool flashOption;
        int flashes;
    };
    const Case cases[] = {{"button", true, 0},
                          {"button", false, 0},
                          {"stopsignal", true, 1},
                          {"out of range", true, 1},
                          {"out of range", false, 0}};
    for (const Case& c : cases) {
        Generator g;
        g.view.flashOption = c.flashOption;
        g.core.switchOnOrOff();
        ASSERT_TRUE(g.waitForStart());
        const std::string how = c.how;
        if (how == "button") {
            g.core.switchOnOrOff();
        } else if (how == "stopsignal") {
            g.core.stop();
        } else {
            // At the default bandwidth of 22050 a frequency of 30000 Hz is out of range, so
            // leaving the field makes the core end the running tone. This is not a stop by the
            // button, so the flash option applies.
            g.fields.setText(ToneText::fEdit, "30000");
            g.core.toneFieldsLeft();
        }
        EXPECT_FALSE(g.core.playing()) << how;
        ASSERT_TRUE(g.waitForStop()) << how;
        EXPECT_EQ(g.view.flashes, c.flashes) << how;
        EXPECT_TRUE(g.view.settingsEnabled);
        EXPECT_FALSE(g.view.ledRunning);
        // Stopping by the button has to suppress the flash without changing the user's option.
        EXPECT_TRUE(g.view.flashOption == c.flashOption);
    }
}

TEST(OutputController, NaturalEndFlashesBeforeTheSettingsComeBack) {
    Generator g;
    g.view.flashOption = true;
    g.fields.setText(ToneText::Duration, "1");
    g.fields.setChecked(ToneCheck::chkLoop, false);
    g.core.switchOnOrOff();
    // The offline sink plays as fast as it is filled, so start and end may come in one batch of
    // events: the lamp's history shows the start was announced.
    ASSERT_TRUE(g.waitForStop());
    EXPECT_LT(g.position("lime"), g.position("red"));
    EXPECT_EQ(g.view.flashes, 1);
    EXPECT_LT(g.position("flash"), g.position("enable"));
    // Proves that "enable" was logged at all; the comparison above would also hold if it were
    // absent.
    EXPECT_LT(g.position("enable"), g.view.log.size());
    EXPECT_FALSE(g.view.ledRunning);
    // 44100 samples in buffers of 2048: the buffer in which the period ends is not heard.
    EXPECT_EQ(g.sink->playedBytes().size(), 21u * 4096u);
}

TEST(OutputController, FailedOpenShowsTheSystemTextAndLeavesTheSettingsDisabled) {
    Generator g;
    g.core.setSignalRunning(true); // as during a script's delay line
    g.sink->failNextOpen("Connection refused");
    g.core.switchOnOrOff();
    ASSERT_EQ(g.view.messages.size(), 1u);
    EXPECT_EQ(g.view.messages[0], kErrorPrefix + "Connection refused");
    // The flag was forced to true above, so false here shows that the failed start itself resets
    // it.
    EXPECT_FALSE(g.running());
    EXPECT_FALSE(g.view.ledRunning);
    EXPECT_EQ(g.view.scriptDialogHides, 1);
    test::drainEvents();
    EXPECT_FALSE(g.view.settingsEnabled) << "no notification follows a device that never opened";
    // The log still ends here after the events are drained, so neither a lamp change nor "enable"
    // came later.
    EXPECT_EQ(g.view.log.back(), "hideScript");
}

TEST(OutputController, ADeviceLostWhilePlayingIsReportedOnceAsAFailedStartIs) {
    Generator g;
    g.view.flashOption = true;
    g.core.switchOnOrOff(); // looping: only a stop or a failure ends it
    ASSERT_TRUE(g.waitForStart());
    g.sink->failDevice("Broken pipe");
    g.sink->failDevice("Broken pipe"); // a second report of the same loss
    ASSERT_TRUE(g.waitForStop());
    test::drainEvents();
    ASSERT_EQ(g.view.messages.size(), 1u);
    EXPECT_EQ(g.view.messages[0], kErrorPrefix + "Broken pipe");
    EXPECT_FALSE(g.view.ledRunning);
    EXPECT_TRUE(g.view.settingsEnabled);
    EXPECT_EQ(g.view.flashes, 0) << "a lost device is no finished tone";
    EXPECT_EQ(g.view.scriptDialogHides, 1) << "a running script ends";
    EXPECT_LT(g.position("red"), g.position("message"));

    // The next start is a fresh one; a stop of its own shows nothing.
    g.core.switchOnOrOff();
    ASSERT_TRUE(g.waitForStart());
    g.core.switchOnOrOff();
    ASSERT_TRUE(g.waitForStop());
    test::drainEvents();
    EXPECT_EQ(g.view.messages.size(), 1u);
}

TEST(OutputController, ToneTooShortForOneBufferFailsAfterOpeningSoTheLampBlinksBack) {
    Generator g;
    g.view.flashOption = true;
    // Zero seconds without looping leaves nothing to put in the first buffer. The device is
    // already open when this is noticed, so unlike after a failed open both notifications arrive:
    // the lamp goes lime and then red, and the settings are enabled again.
    g.fields.setText(ToneText::Duration, "0");
    g.fields.setChecked(ToneCheck::chkLoop, false);
    g.core.switchOnOrOff();
    ASSERT_EQ(g.view.messages.size(), 1u);
    EXPECT_EQ(g.view.messages[0], kErrorPrefix + "There must be at least one filled buffer");
    test::drainEvents();
    EXPECT_FALSE(g.running());
    EXPECT_FALSE(g.view.ledRunning);
    EXPECT_TRUE(g.view.settingsEnabled);
    EXPECT_EQ(g.view.flashes, 1);
    EXPECT_LT(g.position("lime"), g.position("red"));
    EXPECT_TRUE(g.sink->playedBytes().empty());
}

TEST(OutputController, BandwidthChangeClampsFrequenciesToHalfTheRate) {
    Generator g("22050");
    g.fields.setText(ToneText::fEdit, "20000");
    g.core.bandwidthChosen();
    EXPECT_EQ(g.core.sampleRate(), 44100);
    EXPECT_FLOAT_EQ(g.core.engineState().StartRatio, 20000.0f / 44100.0f);
    EXPECT_EQ(g.view.maxFreqText, "22050");
    // The slider works in thousandths of the base-10 logarithm and ends at half the bandwidth:
    // 1000 x 4.0424 gives 4042.
    EXPECT_EQ(g.view.sliderMaximum, 4042); // log10(11025) = 4.0424

    // The clamped value equals the limit: the recompute stops at its validation.
    g.fields.setBandwidthText("11025");
    g.core.bandwidthChosen();
    EXPECT_EQ(g.fields.text(ToneText::fEdit), "11025");
    // 10000 is below the new limit of 11025, so only the 20000 in the other field was clamped.
    EXPECT_EQ(g.fields.text(ToneText::fFinal), "10000");
    EXPECT_EQ(g.core.sampleRate(), 22050);
    // The sample rate has already changed to 22050, but the ratio is still the one computed for
    // the previous bandwidth.
    EXPECT_FLOAT_EQ(g.core.engineState().StartRatio, 20000.0f / 44100.0f);
    EXPECT_EQ(g.view.maxFreqText, "11025");
    EXPECT_EQ(g.view.sliderMaximum, 3741);

    // With "5512.5" the limit is 5512.5, so the clamped 5512 is accepted.
    g.fields.setBandwidthText("5512.5");
    g.core.bandwidthChosen();
    EXPECT_EQ(g.fields.text(ToneText::fEdit), "5512");
    EXPECT_EQ(g.fields.text(ToneText::fInit), "100");
    EXPECT_EQ(g.fields.text(ToneText::fFinal), "5512");
    EXPECT_EQ(g.core.sampleRate(), 11025);
    // This time the recompute went through, so the ratio follows the clamped frequency and the new
    // rate: 5512 / 11025, just under one half.
    EXPECT_FLOAT_EQ(g.core.engineState().StartRatio, 5512.0f / 11025.0f);
    EXPECT_EQ(g.view.maxFreqText, "5512");
    EXPECT_EQ(g.view.sliderMaximum, 3440);
}

TEST(OutputController, ResolutionChoiceAndCreationSettings) {
    Generator g("24000");
    EXPECT_EQ(g.core.sampleRate(), 48000);
    EXPECT_EQ(g.core.output().quantization(), 16);
    EXPECT_EQ(g.core.engineState().StartRatio, 0.0f) << "no recompute at creation";

    g.view.quality = 0;
    g.core.resolutionChosen();
    EXPECT_EQ(g.core.output().quantization(), 8);
    g.core.switchOnOrOff();
    // Can be checked before waiting for the start, because the device is opened inside
    // switchOnOrOff(); only the notification comes later.
    EXPECT_EQ(g.sink->openedFormat().bits(), 8);
    ASSERT_TRUE(g.waitForStart());
    g.core.switchOnOrOff();
    ASSERT_TRUE(g.waitForStop());
    // 8-bit samples sit around 128 and reach both ends of a full-scale sine.
    const auto& bytes = g.sink->playedBytes();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(*std::max_element(bytes.begin(), bytes.end()), 255);
    // The sine swings 127 either way around 128, from 1 to 255, so the value 0 does not occur.
    EXPECT_EQ(*std::min_element(bytes.begin(), bytes.end()), 1);
}
