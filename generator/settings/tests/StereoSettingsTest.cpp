// The per-ear options in the settings file: written only while on, so with them off the file is the
// one it always was; read as off when "Stereo" is missing or unreadable, and never a reason to drop
// the nine.
#include "SettingsFixture.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace tovin::test {
namespace {

class StereoSettingsTest : public ControlsTest {
protected:
    StereoSettingsTest() : store(QString::fromStdString(folder.path("Vestrel/Tovin Generator.conf"))) {}

    std::string fileBytes() const {
        QFile f(store.filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    TempFolder folder;
    SettingsStore store;
};

const char* const kNine = "Fs=4\nBuffers=0\nBufferSize=4\nSoundQ=0\nWaveForm=2\nFlashscreenwhenfinished=1\n"
                          "DisableScreensaver=1\nFreqSlider1=1\nPositiveOffset=1\n";

} // namespace

TEST_F(StereoSettingsTest, ReadAsOffUnlessOnAndEachValueFallsBackOnItsOwn) {
    const struct {
        std::string lines;
        StereoOptions want;
    } cases[] = {
        {"", {}},
        {"Stereo=1\n", {true, StereoRoute::Both, false, 0}},
        {"Stereo=1\nStereoRoute=2\nStereoInvertRight=1\nStereoBeat=-1234\n",
         {true, StereoRoute::Right, true, -1234}},
        {"Stereo=5\nStereoRoute=1\nStereoBeat=10000\n", {true, StereoRoute::Left, false, 10000}},
        {"Stereo=ja\nStereoRoute=1\nStereoInvertRight=1\nStereoBeat=400\n", {}},
        {"Stereo=0\nStereoRoute=2\nStereoBeat=400\n", {}},
        {"Stereo=\nStereoBeat=400\n", {}},
        {"Stereo=1\nStereoRoute=3\nStereoInvertRight=x\nStereoBeat=10001\n",
         {true, StereoRoute::Both, false, 0}},
        {"Stereo=1\nStereoRoute=-1\nStereoBeat=4.5\n", {true, StereoRoute::Both, false, 0}},
    };
    QDir().mkpath(folder.folder() + QStringLiteral("/Vestrel"));
    int pad = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Each file differs in length from the one before: the toolkit's reader keeps a file it has
        // read while its size and time stay the same.
        folder.write(store.filePath().toStdString(),
                     "[General]\n" + std::string(kNine) + c.lines + "Pad=" + std::string(++pad, 'x') + "\n");
        ReadStoredSettings(store, lists, fields);
        const StoredSettings applied = CurrentSettings(lists, fields);
        EXPECT_EQ(applied.Stereo, c.want);
        EXPECT_EQ(applied.Fs, 4) << "the nine stay";
        EXPECT_TRUE(applied.PositiveOffset);
        EXPECT_EQ(fields.stereoOptions(), c.want) << "the fields play with what was read";
    }
}

TEST_F(StereoSettingsTest, WrittenOnlyWhileOnAndReadBackWhole) {
    StoredSettings plain;
    ASSERT_TRUE(store.write(plain));
    const std::string today = fileBytes();
    ASSERT_FALSE(today.empty());

    // Off, whatever else the options hold: not a byte more.
    StoredSettings off;
    off.Stereo = {false, StereoRoute::Right, true, 700};
    ASSERT_TRUE(store.write(off));
    EXPECT_EQ(fileBytes(), today);

    StoredSettings on;
    on.Stereo = {true, StereoRoute::Left, true, -9999};
    ASSERT_TRUE(store.write(on));
    EXPECT_EQ(fileBytes(), today + "Stereo=1\nStereoRoute=1\nStereoInvertRight=1\nStereoBeat=-9999\n");
    EXPECT_EQ(store.read(), on);

    MemoryToneFields nextFields;
    MemorySettingsView nextLists(nextFields);
    ReadStoredSettings(store, nextLists, nextFields);
    EXPECT_EQ(nextFields.stereoOptions(), on.Stereo);
    EXPECT_EQ(CurrentSettings(nextLists, nextFields), on);
}

} // namespace tovin::test
