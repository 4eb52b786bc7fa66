// The device list from ALSA's playback hints, under test configurations of ALSA.
#include "DeviceList.h"
#include "AlsaBackend.h"
#include "AudioOut.h"
#include "EventLoop.h"
#include "OfflineSink.h"

#include <alsa/asoundlib.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

using namespace tovin;

namespace {

// ALSA reads only `text` as its configuration while this lives.
class AlsaConfig {
public:
    // Points ALSA at a private asound.conf for as long as the object lives. The environment is
    // process-wide, so two of these objects must not overlap: the second would replace the first
    // one's path, and whichever is destroyed first would unset it for both.
    explicit AlsaConfig(const std::string& text) {
        m_path = m_dir.path().toStdString() + "/asound.conf";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before ALSA can be asked to read it.
        std::ofstream(m_path) << text;
        qputenv("ALSA_CONFIG_PATH", QByteArray::fromStdString(m_path));
        // ALSA keeps the configuration it has parsed in a global tree. Dropping it here makes the
        // next call that needs a configuration parse the file just written.
        snd_config_update_free_global();
    }
    // Undoes the constructor in a fixed order: the path leaves the environment first, then the
    // parsed tree is dropped, so a later reload falls back to ALSA's usual configuration. The
    // directory goes only after this body has run, when the members are destroyed.
    ~AlsaConfig() {
        qunsetenv("ALSA_CONFIG_PATH");
        snd_config_update_free_global();
    }

private:
    // Owns the directory on disk and removes it, with the file inside, when the object goes.
    QTemporaryDir m_dir;
    std::string m_path;
};

// What ALSA hints on a desktop with PipeWire, an onboard card with HDMI and a USB headset.
const std::vector<DeviceHint> kDesktopHints = {
    {"null", "Discard all samples (playback) or generate zero samples (capture)", ""},
    {"samplerate", "Rate Converter Plugin Using Samplerate Library", ""},
    {"speexrate", "Rate Converter Plugin Using Speex Resampler", ""},
    {"jack", "JACK Audio Connection Kit", ""},
    {"oss", "Open Sound System", ""},
    {"pipewire", "PipeWire Sound Server", ""},
    {"pulse", "PulseAudio Sound Server", ""},
    {"upmix", "Plugin for channel upmix (4,6,8)", ""},
    {"vdownmix", "Plugin for channel downmix (stereo) with a simple spacialization", ""},
    {"default", "Default ALSA Output (currently PipeWire Media Server)", ""},
    {"hw:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog\nDirect hardware device without any conversions", ""},
    {"hw:CARD=PCH,DEV=3", "HDA Intel PCH, HDMI 0\nDirect hardware device without any conversions", ""},
    {"plughw:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog\nHardware device with all software conversions",
     ""},
    {"plughw:CARD=PCH,DEV=3", "HDA Intel PCH, HDMI 0\nHardware device with all software conversions", ""},
    {"sysdefault:CARD=PCH", "HDA Intel PCH, ALC892 Analog\nDefault Audio Device", ""},
    {"front:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog\nFront output / input", ""},
    {"surround51:CARD=PCH,DEV=0",
     "HDA Intel PCH, ALC892 Analog\n5.1 Surround output to Front, Center, Rear and Subwoofer speakers", ""},
    {"iec958:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Digital\nIEC958 (S/PDIF) Digital Audio Output", ""},
    {"dmix:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog\nDirect sample mixing device", ""},
    {"dsnoop:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog\nDirect sample snooping device", "Input"},
    {"hdmi:CARD=PCH,DEV=0", "HDA Intel PCH, HDMI 0\nHDMI Audio Output", ""},
    {"usbstream:CARD=PCH", "HDA Intel PCH\nUSB Stream Output", ""},
    {"hw:CARD=Headset,DEV=0", "USB Headset, USB Audio\nDirect hardware device without any conversions", ""},
    {"plughw:CARD=Headset,DEV=0", "USB Headset, USB Audio\nHardware device with all software conversions",
     ""},
    {"hw:CARD=Mic,DEV=0", "USB Microphone, USB Audio\nDirect hardware device without any conversions",
     "Input"},
};

// Runs the playback filter on plain hint lists, without ALSA. Results are compared whole, so the
// order counts as well: entries keep the order of their hints, which puts pipewire before pulse
// here.
TEST(DeviceFilter, ListsTheSoundServerAndEachCardsDevicesByShortNames) {
    // Each row pins one rule. On the desktop 25 hints shrink to five entries: hw and plughw of the
    // same card and device merge into one plughw entry, and of the description only the text
    // before the line break stays. A device hinted only as hw is still listed as plughw. An empty
    // direction or "Output" counts as playback, "Input" does not. An empty description is replaced
    // by the listed name, so hw:CARD=X,DEV=0 shows as plughw:CARD=X,DEV=0.
    const struct {
        const char* name;
        std::vector<DeviceHint> hints;
        std::vector<PlaybackDevice> listed;
    } cases[] = {
        {"desktop",
         kDesktopHints,
         {{"pipewire", "PipeWire Sound Server"},
          {"pulse", "PulseAudio Sound Server"},
          {"plughw:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog"},
          {"plughw:CARD=PCH,DEV=3", "HDA Intel PCH, HDMI 0"},
          {"plughw:CARD=Headset,DEV=0", "USB Headset, USB Audio"}}},
        {"plugins only", {kDesktopHints.begin(), kDesktopHints.begin() + 5}, {}},
        {"a card hinted only by hw",
         {{"hw:CARD=Audio,DEV=1", "USB Audio, USB Audio #1\nDirect hardware", ""}},
         {{"plughw:CARD=Audio,DEV=1", "USB Audio, USB Audio #1"}}},
        {"a card hinted only by plughw",
         {{"plughw:CARD=Audio,DEV=0", "USB Audio, USB Audio\nHardware", "Output"}},
         {{"plughw:CARD=Audio,DEV=0", "USB Audio, USB Audio"}}},
        {"no description",
         {{"hw:CARD=X,DEV=0", "", ""}, {"pulse", "", ""}},
         {{"plughw:CARD=X,DEV=0", "plughw:CARD=X,DEV=0"}, {"pulse", "pulse"}}},
        {"capture only", {{"pulse", "PulseAudio Sound Server", "Input"}}, {}},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(choosableDevices(c.hints), c.listed) << c.name;
}

// The capture filter mirrors the playback one on the same hints: an empty direction means both
// ways, so the five playback entries appear again and the microphone joins them.
TEST(DeviceFilter, CaptureListsTheSoundServerAndTheCardsThatRecord) {
    // The microphone is hinted only as hw with "Input" and still comes out as plughw. The dsnoop
    // hint is "Input" too but stays out, so direction alone does not get a name listed.
    EXPECT_EQ(choosableCaptureDevices(kDesktopHints),
              (std::vector<PlaybackDevice>{{"pipewire", "PipeWire Sound Server"},
                                           {"pulse", "PulseAudio Sound Server"},
                                           {"plughw:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog"},
                                           {"plughw:CARD=PCH,DEV=3", "HDA Intel PCH, HDMI 0"},
                                           {"plughw:CARD=Headset,DEV=0", "USB Headset, USB Audio"},
                                           {"plughw:CARD=Mic,DEV=0", "USB Microphone, USB Audio"}}));
    // A hint marked "Output" cannot record, which leaves nothing to list.
    EXPECT_EQ(choosableCaptureDevices({{"plughw:CARD=Spk,DEV=0", "Speaker\nHardware", "Output"}}),
              std::vector<PlaybackDevice>{});
}

// A test configuration of ALSA: the sound server's PCMs among plugins a user would not choose.
const char* kServerAndPlugins = R"cfg(
pcm.null { type null hint { show on description "Discard all samples (playback) or generate zero samples (capture)" } }
pcm.pulse { type null hint { show on description "PulseAudio Sound Server" } }
pcm.speexrate { type null hint { show on description "Rate Converter Plugin Using Speex Resampler" } }
pcm.oss { type null hint { show on description "Open Sound System" } }
pcm.pipewire { type null hint { show on description "PipeWire Sound Server" } }
pcm.upmix { type null hint { show on description "Plugin for channel upmix (4,6,8)" } }
)cfg";

} // namespace

// Follows one configuration from ALSA's hints through the list model to the name the output opens,
// so the item texts, the ALSA names and the device numbers have to agree.
TEST(DeviceList, ListsOnceWhatTheHintsOfferAndEachItemOpensItsAlsaName) {
    AlsaConfig config(kServerAndPlugins);
    test::app();
    // Reads the hints of the configuration in force at this moment, which is why config is
    // constructed first.
    const std::vector<PlaybackDevice> devices = playbackDevices();
    const DeviceListModel model = deviceListFrom(devices);
    // The first item comes from deviceListFrom and not from a hint, as the configuration defines
    // no default PCM. The rest keep the order of the configuration, pulse before pipewire.
    EXPECT_EQ(model.items, (std::vector<std::string>{"Default ALSA Device", "PulseAudio Sound Server",
                                                     "PipeWire Sound Server"}));
    // Runs parallel to items: the same index gives the text shown and the name to open.
    EXPECT_EQ(model.alsaNames, (std::vector<std::string>{"default", "pulse", "pipewire"}));
    EXPECT_FALSE(model.hideList);

    // WaveDevice is the item index - 1; the output opens the ALSA name of that item, or reports a
    // number past the list as the system's "no such device".
    const struct {
        // Number 1 means item 2, "pipewire". Number 2 would be item 3, one past the three items,
        // so the start has to fail.
        int waveDevice;
        std::string opened; // empty: the start fails
    } cases[] = {{-1, "default"}, {0, "pulse"}, {1, "pipewire"}, {2, ""}};
    for (const auto& c : cases) {
        // The unique_ptr below takes ownership. This raw pointer is kept only to query the sink
        // and is valid while out lives.
        auto* sink = new OfflineSink;
        AudioOut out(std::unique_ptr<AudioBackend>(sink), alsaNamesOf(devices));
        // Returning true means more buffers follow, so the output does not run out by itself
        // before StopAtOnce.
        out.OnFillBuffer = [](std::uint8_t*, int&) { return true; };
        out.setWaveDevice(c.waveDevice);
        EXPECT_EQ(out.Start(), !c.opened.empty()) << c.waveDevice;
        if (c.opened.empty()) {
            EXPECT_EQ(out.ErrorMessage(), snd_strerror(-ENODEV));
            // The bad number is refused before the backend is asked to open anything.
            EXPECT_EQ(sink->openCount(), 0);
        } else {
            EXPECT_EQ(sink->openedDevice(), c.opened);
        }
        out.StopAtOnce();
    }
}

// Covers the lower end of hideList: it is true with exactly one device besides the default, but
// false with none, although the list then holds a single item.
TEST(DeviceList, OneDeviceHidesTheList) {
    AlsaConfig config(R"(pcm.pulse { type null hint { show on description "PulseAudio Sound Server" } })");
    const DeviceListModel model = deviceListFrom(playbackDevices());
    EXPECT_EQ(model.items, (std::vector<std::string>{"Default ALSA Device", "PulseAudio Sound Server"}));
    EXPECT_TRUE(model.hideList);
    // An empty device list still yields the default item, so there is something to choose without
    // any hints.
    EXPECT_EQ(deviceListFrom({}).items, std::vector<std::string>{"Default ALSA Device"});
    EXPECT_FALSE(deviceListFrom({}).hideList);
}

// The ALSA backend opens a device by its ALSA name; a name that has gone gives ALSA's own text.
TEST(DeviceList, AlsaBackendOpensByName) {
    // The PCMs in this configuration are of ALSA's null type, so opening one needs neither sound
    // hardware nor a running server.
    AlsaConfig config(kServerAndPlugins);
    test::app();
    auto backend = makeAlsaBackend();
    const AudioFormat format{1, 44100, SampleEncoding::Signed16};
    std::string error;
    // ASSERT, because the steps below reuse this backend and rely on a successful open followed by
    // a close.
    ASSERT_TRUE(backend->open("pipewire", format, 4096, 2, error)) << error;
    backend->close();
    // No PCM of this name is defined, so the open must return false and leave a text in error.
    EXPECT_FALSE(backend->open("tovin_unplugged", format, 4096, 2, error));
    EXPECT_FALSE(error.empty());
    // ALSA_CONFIG_PATH replaces the system's configuration, which normally defines "default", so
    // even that name is unknown here.
    EXPECT_FALSE(backend->open("default", format, 4096, 2, error))
        << "this configuration has no default device";
    EXPECT_FALSE(error.empty());
    // A failed open must not leave the backend looking open, even after an earlier success on the
    // same object.
    EXPECT_FALSE(backend->isOpen());
}
