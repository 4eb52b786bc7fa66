// The device list from ALSA's playback hints, under test configurations of ALSA.
#include "DeviceList.h"
#include "AlsaBackend.h"
#include "EventLoop.h"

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
    explicit AlsaConfig(const std::string& text) {
        m_path = m_dir.path().toStdString() + "/asound.conf";
        std::ofstream(m_path) << text;
        qputenv("ALSA_CONFIG_PATH", QByteArray::fromStdString(m_path));
        snd_config_update_free_global();
    }
    ~AlsaConfig() {
        qunsetenv("ALSA_CONFIG_PATH");
        snd_config_update_free_global();
    }

private:
    QTemporaryDir m_dir;
    std::string m_path;
};

const char* kTwoOutputs = R"(
pcm.tovin_first { type null hint { show on description "First Test Output" } }
pcm.tovin_second { type null hint { show on description "Second Test Output" } }
)";

} // namespace

TEST(DeviceList, OneDeviceHidesTheListAndItemZeroIsTheDefault) {
    AlsaConfig config(R"(pcm.tovin_only { type null hint { show on description "Only Test Output" } })");
    EXPECT_EQ(playbackDeviceNames(), std::vector<std::string>{"Only Test Output"});
    EXPECT_EQ(playbackDeviceIds(), std::vector<std::string>{"tovin_only"});
    const DeviceListModel model = deviceList();
    EXPECT_EQ(model.items, (std::vector<std::string>{"Default Windows Device", "Only Test Output"}));
    EXPECT_TRUE(model.hideList);
}

TEST(DeviceList, SeveralDevicesAreListedInHintOrder) {
    AlsaConfig config(kTwoOutputs);
    const DeviceListModel model = deviceList();
    EXPECT_EQ(model.items, (std::vector<std::string>{"Default Windows Device", "First Test Output",
                                                     "Second Test Output"}));
    EXPECT_FALSE(model.hideList);
    EXPECT_TRUE(deviceListFrom({}).items == std::vector<std::string>{"Default Windows Device"});
    EXPECT_FALSE(deviceListFrom({}).hideList);
}

// WaveDevice k opens the k-th hinted device; a number past the list is the system's "no such device".
TEST(DeviceList, WaveDeviceOpensTheHintedDevice) {
    AlsaConfig config(kTwoOutputs);
    test::app();
    auto backend = makeAlsaBackend();
    const AudioFormat format{1, 44100, 16};
    std::string error;
    ASSERT_TRUE(backend->open(1, format, 4096, 2, error)) << error;
    backend->close();
    EXPECT_FALSE(backend->open(2, format, 4096, 2, error));
    EXPECT_EQ(error, snd_strerror(-ENODEV));
    EXPECT_FALSE(backend->open(-1, format, 4096, 2, error)) << "this configuration has no default device";
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(backend->isOpen());
}
