// The ALSA device opened at each sample encoding: a device that takes the format gets it as it is;
// one that refuses a format of the wider resolutions is opened through the plug layer, which
// converts to what the device offers; at 8 and 16 bits a refusal stays the error it always was.
// The devices are ALSA's own converters into its null device, defined in a private configuration.
#include "AlsaDevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace tovin {
namespace {

class AlsaFormat : public ::testing::Test {
protected:
    AlsaFormat() {
        // A linear-to-float converter takes only integer formats and one from float only floats.
        QFile rc(m_home.filePath(QStringLiteral(".asoundrc")));
        if (rc.open(QIODevice::WriteOnly))
            rc.write("pcm.tovin_float_only { type lfloat slave { pcm \"null\" format S32_LE } }\n"
                     "pcm.tovin_integers_only { type lfloat slave { pcm \"null\" format FLOAT_LE } }\n");
        rc.close();
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_home.path().toUtf8());
        snd_config_update_free_global();
    }
    ~AlsaFormat() override {
        qputenv("HOME", m_oldHome);
        snd_config_update_free_global();
    }

    static OpenedDevice open(const std::string& device, SampleEncoding encoding) {
        return openAlsaDevice(device, AudioFormat{1, 48000, encoding}, 8192, 4);
    }

    static void close(OpenedDevice& opened) {
        if (opened.pcm)
            closeAlsaDevice(opened.pcm);
        opened.pcm = nullptr;
    }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
};

TEST_F(AlsaFormat, EachEncodingOpensAsTheDeviceOffersIt) {
    const struct {
        const char* device;
        SampleEncoding encoding;
        const char* opened; // "" when the open fails
        snd_pcm_format_t format;
    } cases[] = {
        {"tovin_integers_only", SampleEncoding::Signed24, "tovin_integers_only", SND_PCM_FORMAT_S24_3LE},
        {"tovin_integers_only", SampleEncoding::Signed32, "tovin_integers_only", SND_PCM_FORMAT_S32_LE},
        {"tovin_integers_only", SampleEncoding::Float32, "plug:\"tovin_integers_only\"",
         SND_PCM_FORMAT_FLOAT_LE},
        {"tovin_float_only", SampleEncoding::Float32, "tovin_float_only", SND_PCM_FORMAT_FLOAT_LE},
        {"tovin_float_only", SampleEncoding::Signed24, "plug:\"tovin_float_only\"", SND_PCM_FORMAT_S24_3LE},
        {"tovin_float_only", SampleEncoding::Signed32, "plug:\"tovin_float_only\"", SND_PCM_FORMAT_S32_LE},
        {"tovin_integers_only", SampleEncoding::Signed16, "tovin_integers_only", SND_PCM_FORMAT_S16_LE},
        {"tovin_float_only", SampleEncoding::Signed16, "", SND_PCM_FORMAT_UNKNOWN},
        {"tovin_float_only", SampleEncoding::Unsigned8, "", SND_PCM_FORMAT_UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + ", " + encodingInfo(c.encoding).name);
        OpenedDevice opened = open(c.device, c.encoding);
        if (*c.opened == '\0') {
            EXPECT_EQ(opened.pcm, nullptr);
            EXPECT_EQ(opened.error, snd_strerror(-EINVAL));
            continue;
        }
        ASSERT_NE(opened.pcm, nullptr) << opened.error;
        EXPECT_EQ(opened.deviceName, c.opened);
        snd_pcm_hw_params_t* hw = nullptr;
        snd_pcm_hw_params_alloca(&hw);
        ASSERT_GE(snd_pcm_hw_params_current(opened.pcm, hw), 0);
        snd_pcm_format_t format = SND_PCM_FORMAT_UNKNOWN;
        snd_pcm_hw_params_get_format(hw, &format);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(opened.ringFrames, 4u * (8192u / static_cast<unsigned>(encodingInfo(c.encoding).bytes)));
        close(opened);
    }
    // A device that is not there is reported as missing, not tried again through the plug layer.
    OpenedDevice missing = open("tovin_no_such_device", SampleEncoding::Float32);
    EXPECT_EQ(missing.pcm, nullptr);
    EXPECT_FALSE(missing.error.empty());
}

} // namespace
} // namespace tovin
