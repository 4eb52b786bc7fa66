// The concert pitch, the note entry and the calibrations in the settings file: written only while
// set, so a user who never sets them keeps exactly the file of before; each read on its own, and a
// calibration that cannot be read is left out without costing the nine or the other calibrations.
#include "SettingsFixture.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace tovin::test {
namespace {

class ReadoutSettingsTest : public ControlsTest {
protected:
    ReadoutSettingsTest() : store(QString::fromStdString(folder.path("Vestrel/Tovin Generator.conf"))) {}

    std::string fileBytes() const {
        QFile f(store.filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    // A file of its own for each case: the settings reader may take a file rewritten within the
    // same moment for the one it read before.
    SettingsStore storeWith(const std::string& extra) {
        const std::string path = folder.path(("case" + std::to_string(++m_cases) + ".conf").c_str());
        folder.write(path, "[General]\n" + std::string(kNine) + extra);
        return SettingsStore(QString::fromStdString(path));
    }

    static constexpr const char* kNine = "Fs=4\nBuffers=0\nBufferSize=4\nSoundQ=0\nWaveForm=2\n"
                                         "Flashscreenwhenfinished=1\nDisableScreensaver=1\nFreqSlider1=1\n"
                                         "PositiveOffset=1\n";
    // As the writer orders them.
    static constexpr const char* kNineWritten =
        "Fs=4\nBuffers=0\nBufferSize=4\nSoundQ=0\nWaveForm=2\n"
        "Flashscreenwhenfinished=1\nFreqSlider1=1\nDisableScreensaver=1\n"
        "PositiveOffset=1\n";
    TempFolder folder;
    SettingsStore store;
    int m_cases = 0;
};

StoredSettings nine() {
    StoredSettings s;
    s.Fs = 4, s.Buffers = 0, s.BufferSize = 4, s.SoundQ = 0, s.WaveForm = 2;
    s.Flashscreenwhenfinished = s.DisableScreensaver = s.FreqSlider1 = s.PositiveOffset = true;
    return s;
}

TEST_F(ReadoutSettingsTest, NeverSetTheyLeaveTheFileAsItWas) {
    ASSERT_TRUE(store.write(nine()));
    EXPECT_EQ(fileBytes(), "[General]\n" + std::string(kNineWritten));
    StoredSettings pitch = nine();
    pitch.ConcertPitchTenths = 4400; // 440 Hz, the standard: not written either
    ASSERT_TRUE(store.write(pitch));
    EXPECT_EQ(fileBytes(), "[General]\n" + std::string(kNineWritten));
}

TEST_F(ReadoutSettingsTest, WrittenWhileSetAndReadBackWhole) {
    StoredSettings s = nine();
    s.ConcertPitchTenths = 4425;
    s.NoteEntry = true;
    // Device names hold what a settings file's own syntax uses: commas, equals signs, quotes, blanks.
    s.Calibrations = {
        {"plughw:CARD=PCH,DEV=0", Calibration{MeterUnit::SoundPressure, 74.25, 80, 1000.0, 90.0}},
        {"default", Calibration{MeterUnit::Volts, 0.775, 70, 440.5, std::nullopt}},
        {"a \"quoted\"; name\\with, ü", Calibration{MeterUnit::Volts, 1.5, 100, 62.5, 2.0}},
    };
    ASSERT_TRUE(store.write(s));
    const std::string bytes = fileBytes();
    EXPECT_NE(bytes.find("ConcertPitch=4425\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("NoteEntry=1\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Calibration1Device=plughw%3ACARD%3DPCH%2CDEV%3D0\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Calibration1Reading=7425\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Calibration2Reading=775000\n"), std::string::npos) << "volts in microvolts";
    EXPECT_EQ(bytes.find("Calibration2Ceiling"), std::string::npos) << "no ceiling, no value";
    EXPECT_EQ(store.read(), s);
    EXPECT_EQ(ReadStoredSettings(store, lists, fields).Calibrations, s.Calibrations);
}

TEST_F(ReadoutSettingsTest, EachValueFallsBackOnItsOwn) {
    const std::string good = "Calibration1Device=pulse\nCalibration1Unit=0\nCalibration1Reading=7400\n"
                             "Calibration1Level=80\nCalibration1Frequency=100000\n";
    const struct {
        const char* why;
        std::string extra;
        int pitchTenths;
        bool noteEntry;
        std::size_t calibrations;
    } cases[] = {
        {"nothing", "", 4400, false, 0},
        {"a pitch", "ConcertPitch=4150\n", 4150, false, 0},
        {"a pitch below 415 Hz", "ConcertPitch=4149\n", 4400, false, 0},
        {"a pitch above 466 Hz", "ConcertPitch=4661\n", 4400, false, 0},
        {"a pitch as a word", "ConcertPitch=hoch\n", 4400, false, 0},
        {"note entry", "NoteEntry=1\n", 4400, true, 0},
        {"note entry unreadable", "NoteEntry=ja\n", 4400, false, 0},
        {"a calibration", good, 4400, false, 1},
        {"an unknown unit", good + "Calibration1Unit=7\n", 4400, false, 0},
        {"a level past 100", good + "Calibration1Level=101\n", 4400, false, 0},
        {"no frequency", good + "Calibration1Frequency=0\n", 4400, false, 0},
        {"a reading as a word", good + "Calibration1Reading=laut\n", 4400, false, 0},
        {"an unreadable ceiling", good + "Calibration1Ceiling=x\n", 4400, false, 0},
        {"a device as a list", good + "Calibration1Device=a, b\n", 4400, false, 0},
        {"a bad first and a good second",
         "Calibration1Device=x\nCalibration2Device=pulse\nCalibration2Unit=1\nCalibration2Reading=775000\n"
         "Calibration2Level=80\nCalibration2Frequency=100000\n",
         4400, false, 1},
        {"a gap ends the list",
         "Calibration2Device=pulse\nCalibration2Unit=0\nCalibration2Reading=7400\n"
         "Calibration2Level=80\nCalibration2Frequency=100000\n",
         4400, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<StoredSettings> read = storeWith(c.extra).read();
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->ConcertPitchTenths, c.pitchTenths);
        EXPECT_EQ(read->NoteEntry, c.noteEntry);
        EXPECT_EQ(read->Calibrations.size(), c.calibrations);
        StoredSettings theNine = *read;
        theNine.ConcertPitchTenths = 4400;
        theNine.NoteEntry = false;
        theNine.Calibrations.clear();
        EXPECT_EQ(theNine, nine()) << "the nine are read as ever";
    }
}

} // namespace
} // namespace tovin::test
