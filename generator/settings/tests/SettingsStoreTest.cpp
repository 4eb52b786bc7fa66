#include "SettingsStore.h"
#include "ConfigHome.h"
#include "SettingsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tovin {
inline void PrintTo(const StoredSettings& s, std::ostream* os) {
    *os << "{Fs " << s.Fs << ", Buffers " << s.Buffers << ", BufferSize " << s.BufferSize << ", SoundQ "
        << s.SoundQ << ", WaveForm " << s.WaveForm << ", flags " << s.Flashscreenwhenfinished
        << s.DisableScreensaver << s.FreqSlider1 << s.PositiveOffset << "}";
}
} // namespace tovin

namespace tovin::test {
namespace {

// All nine values differ from their defaults, so a fall-back to the defaults shows in each.
const StoredSettings Changed{.Fs = 4,
                             .Buffers = 0,
                             .BufferSize = 4,
                             .SoundQ = 0,
                             .WaveForm = 2,
                             .Flashscreenwhenfinished = true,
                             .DisableScreensaver = true,
                             .FreqSlider1 = true,
                             .PositiveOffset = true};

class SettingsStoreTest : public ControlsTest {
protected:
    SettingsStoreTest() : store(QString::fromStdString(folder.path("Vestrel/Tovin Generator.conf"))) {}

    // A settings file written by hand, one "name=value" line per entry.
    void writeFile(const std::vector<std::string>& lines) {
        QDir().mkpath(folder.folder() + QStringLiteral("/Vestrel"));
        std::string text = "[General]\n";
        for (const std::string& line : lines)
            text += line + "\n";
        folder.write(store.filePath().toStdString(), text);
    }

    StoredSettings applied() const { return CurrentSettings(lists, fields); }

    TempFolder folder;
    SettingsStore store;
};

const std::vector<std::string> ChangedLines = {"Fs=4",
                                               "Buffers=0",
                                               "BufferSize=4",
                                               "SoundQ=0",
                                               "WaveForm=2",
                                               "Flashscreenwhenfinished=1",
                                               "DisableScreensaver=1",
                                               "FreqSlider1=1",
                                               "PositiveOffset=1"};

TEST_F(SettingsStoreTest, FirstStartAppliesTheDefaultsAndCreatesNothing) {
    ReadStoredSettings(store, lists, fields);
    EXPECT_EQ(applied(), StoredSettings{});
    // The design state differs: the two checked menu items lose their marks.
    EXPECT_FALSE(lists.isItemChecked(SettingItem::Flashscreenwhenfinished1));
    EXPECT_FALSE(lists.isItemChecked(SettingItem::DisableScreensaver));
    EXPECT_FALSE(QFileInfo::exists(folder.folder() + QStringLiteral("/Vestrel")));
}

TEST_F(SettingsStoreTest, AHandWrittenFileIsReadAsItStands) {
    writeFile(ChangedLines);
    ReadStoredSettings(store, lists, fields);
    EXPECT_EQ(applied(), Changed);
    // The positive-offset box ran its click handler: the recompute took the mark over.
    EXPECT_TRUE(state.PositiveOffsetOn);
}

// Any value that cannot be read makes all nine the defaults, also those read before it.
TEST_F(SettingsStoreTest, AnyUnreadableValueGivesAllNineDefaults) {
    const struct {
        const char* why;
        std::string replace; // "name=" plus the new value; a bare name removes the value
    } cases[] = {
        {"no Fs", "Fs"},
        {"a later value missing", "Buffers"},
        {"the last value missing", "PositiveOffset"},
        {"a string value", "SoundQ=abc"},
        {"a number with a fraction", "WaveForm=1.5"},
        {"a list value", "BufferSize=1, 2"},
        {"an empty value", "FreqSlider1="},
        {"a Boolean as a word", "DisableScreensaver=true"},
        {"too large for 32 bits", "Flashscreenwhenfinished=4294967296"},
        {"a bandwidth index past the list", "Fs=" + std::to_string(bandwidthList().texts.size())},
        {"a negative index", "Buffers=-1"},
        {"a resolution index past the list", "SoundQ=" + std::to_string(resolutionList().texts.size())},
        {"a wave form past the list", "WaveForm=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> lines;
        const std::string name = c.replace.substr(0, c.replace.find('='));
        for (const std::string& line : ChangedLines) {
            if (line.substr(0, line.find('=')) != name)
                lines.push_back(line);
            else if (c.replace.find('=') != std::string::npos)
                lines.push_back(c.replace);
        }
        writeFile(lines);
        for (SettingList list : {SettingList::FSList, SettingList::Buffers, SettingList::BufferSizeEdit,
                                 SettingList::cboSoundQuality, SettingList::WaveForm})
            lists.selectItem(list, 0);
        ReadStoredSettings(store, lists, fields);
        EXPECT_EQ(applied(), StoredSettings{});
    }
}

TEST_F(SettingsStoreTest, ANonZeroBooleanReadsTrueAndIsWrittenBackAsOne) {
    std::vector<std::string> lines = ChangedLines;
    lines[5] = "Flashscreenwhenfinished=7";
    lines[7] = "FreqSlider1=-1";
    lines[8] = "PositiveOffset=4294967295";
    writeFile(lines);
    ReadStoredSettings(store, lists, fields);
    EXPECT_EQ(applied(), Changed);

    ASSERT_TRUE(WriteStoredSettings(store, lists, fields));
    const QSettings file(store.filePath(), QSettings::IniFormat);
    for (const char* name :
         {"Flashscreenwhenfinished", "FreqSlider1", "PositiveOffset", "DisableScreensaver"})
        EXPECT_EQ(file.value(QLatin1String(name)).toString(), QStringLiteral("1")) << name;
}

TEST_F(SettingsStoreTest, ValuesSurviveAWriteAndANewStart) {
    // Each start a file of its own: a start reads its file once, while QSettings keeps what this
    // process read of a file and takes a rewrite of the same size in the same millisecond (as a
    // fast machine manages) for the file it knows.
    int start = 0;
    std::optional<SettingsStore> last;
    for (const StoredSettings& settings : {Changed, StoredSettings{}}) {
        const std::string name = "Vestrel" + std::to_string(++start) + "/Tovin Generator.conf";
        last.emplace(QString::fromStdString(folder.path(name.c_str())));
        ASSERT_TRUE(last->write(settings));
        MemoryToneFields nextFields;
        MemorySettingsView nextLists(nextFields);
        ReadStoredSettings(*last, nextLists, nextFields);
        EXPECT_EQ(CurrentSettings(nextLists, nextFields), settings);
    }
    // Exactly the nine values, under their exact names, as whole numbers.
    const QSettings file(last->filePath(), QSettings::IniFormat);
    QStringList keys = file.allKeys();
    keys.sort();
    EXPECT_EQ(keys.join(u' ').toStdString(), "BufferSize Buffers DisableScreensaver Flashscreenwhenfinished "
                                             "FreqSlider1 Fs PositiveOffset SoundQ WaveForm");
}

// The signal view's check mark lives beside the nine: written only while set, read as false when
// missing or unreadable, and never a reason to drop the nine.
TEST_F(SettingsStoreTest, TheSignalViewMarkLivesBesideTheNine) {
    const struct {
        const char* line; // added to the nine; none: nothing added
        bool checked;
    } cases[] = {{nullptr, false},        {"SignalView=1", true}, {"SignalView=ja", false},
                 {"SignalView=0", false}, {"SignalView=", false}, {"SignalView=5", true}};
    // (Each file differs in length from the one before: the settings reader of the toolkit keeps a
    // file it has read while its size and time stay the same.)
    for (const auto& c : cases) {
        std::vector<std::string> lines = ChangedLines;
        if (c.line)
            lines.push_back(c.line);
        writeFile(lines);
        ReadStoredSettings(store, lists, fields);
        StoredSettings expected = Changed;
        expected.SignalView1 = c.checked;
        EXPECT_EQ(applied(), expected) << (c.line ? c.line : "none");
    }

    StoredSettings shown = Changed;
    shown.SignalView1 = true;
    ASSERT_TRUE(store.write(shown));
    // Read as text: the toolkit's reader may still hold the last case's file of the same size.
    QFile written(store.filePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().split('\n').contains("SignalView=1"));
    EXPECT_EQ(store.read(), shown);
    // Unchecked again: the file goes back to exactly the nine.
    ASSERT_TRUE(store.write(Changed));
    EXPECT_EQ(QSettings(store.filePath(), QSettings::IniFormat).allKeys().size(), 9);
    EXPECT_EQ(store.read(), Changed);
}

// The clean-signal options live beside the nine, each under its own key: read as off when missing,
// unreadable or out of range, written only while on, and never a reason to drop the nine.
TEST_F(SettingsStoreTest, TheCleanSignalOptionsLiveBesideTheNine) {
    const struct {
        std::vector<std::string> lines; // added to the nine
        SignalOptions expected;
    } cases[] = {
        {{}, {}},
        {{"RampMs=5"}, {.rampMs = 5}},
        {{"RampMs=1", "ExactLength=1"}, {.rampMs = 1, .exactLength = true}},
        {{"RampMs=50", "ExactLength=1", "BandLimited=1"},
         {.rampMs = 50, .exactLength = true, .bandLimited = true}},
        {{"RampMs=0"}, {}},
        {{"RampMs=51", "BandLimited=7"}, {.bandLimited = true}},
        {{"RampMs=-5", "ExactLength=ja", "BandLimited=0"}, {}},
        {{"RampMs=5ms", "ExactLength=", "BandLimited=1.5"}, {}},
    };
    // (Each file differs in length from the one before: the toolkit's reader keeps a file it has
    // read while its size and time stay the same.)
    std::string padding;
    for (const auto& c : cases) {
        std::vector<std::string> lines = ChangedLines;
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("Padding=" + (padding += "x"));
        writeFile(lines);
        ReadStoredSettings(store, lists, fields);
        StoredSettings expected = Changed;
        expected.signal = c.expected;
        EXPECT_EQ(applied(), expected) << ::testing::PrintToString(c.lines);
        EXPECT_EQ(fields.signalOptions(), c.expected);
    }

    const struct {
        SignalOptions options;
        const char* keys; // beside the nine
    } writes[] = {
        {{.rampMs = 7}, "RampMs=7"},
        {{.exactLength = true}, "ExactLength=1"},
        {{.rampMs = 50, .exactLength = true, .bandLimited = true}, "RampMs=50 ExactLength=1 BandLimited=1"},
        {{}, ""},
    };
    for (const auto& w : writes) {
        StoredSettings chosen = Changed;
        chosen.signal = w.options;
        ASSERT_TRUE(store.write(chosen));
        QFile written(store.filePath());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = written.readAll().split('\n');
        QStringList beside;
        for (const QByteArray& line : lines.mid(10))
            if (!line.isEmpty())
                beside << QString::fromLatin1(line);
        EXPECT_EQ(beside.join(u' ').toStdString(), w.keys);
        EXPECT_EQ(store.read(), chosen);
    }
}

// The option "gapless scripts" lives beside the nine in the same way: written only while on, off
// when missing or unreadable, and handed back by ReadStoredSettings for the window that holds it.
TEST_F(SettingsStoreTest, GaplessScriptsLivesBesideTheNine) {
    const struct {
        const char* line; // added to the nine; none: nothing added
        bool on;
    } cases[] = {{nullptr, false},
                 {"GaplessScripts=1", true},
                 {"GaplessScripts=an", false},
                 {"GaplessScripts=0", false},
                 {"GaplessScripts=", false},
                 {"GaplessScripts=17", true}};
    for (const auto& c : cases) {
        std::vector<std::string> lines = ChangedLines;
        if (c.line)
            lines.push_back(c.line);
        writeFile(lines);
        const std::optional<StoredSettings> read = store.read();
        ASSERT_TRUE(read.has_value()) << (c.line ? c.line : "none");
        EXPECT_EQ(read->GaplessScripts, c.on) << (c.line ? c.line : "none");
        EXPECT_EQ(ReadStoredSettings(store, lists, fields).GaplessScripts, c.on);
        EXPECT_EQ(applied(), Changed) << "the nine are read as ever";
    }

    StoredSettings on = Changed;
    on.GaplessScripts = true;
    ASSERT_TRUE(store.write(on));
    QFile written(store.filePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().split('\n').contains("GaplessScripts=1"));
    EXPECT_EQ(store.read(), on);
    // Off again: exactly the nine.
    ASSERT_TRUE(store.write(Changed));
    EXPECT_EQ(QSettings(store.filePath(), QSettings::IniFormat).allKeys().size(), 9);
}

// A bandwidth or resolution after the lists' items of old is stored beside "Fs" and "SoundQ", which
// then hold the nearest item of old, so a program that knows only those reads a choice of its own;
// the later key counts only while the list's value is that one. The dither lives beside the nine too.
TEST_F(SettingsStoreTest, TheWiderChoicesAndTheDitherLiveBesideTheNine) {
    const struct {
        std::vector<std::string> replace; // "name=value" lines replacing or joining the nine
        int fs;
        int soundQ;
        bool dither;
    } cases[] = {
        {{}, 4, 0, false},
        {{"HighFs=6"}, 6, 0, false},
        {{"HighFs=5", "SoundQ=1", "HighSoundQ=4"}, 5, 4, false},
        {{"SoundQ=1", "HighSoundQ=2", "Dither=1"}, 4, 2, true},
        {{"SoundQ=1", "HighSoundQ=3"}, 4, 3, false},
        // Changed since by a program that knows only the items of old: its choice wins.
        {{"Fs=2", "HighFs=6", "HighSoundQ=4"}, 2, 0, false},
        // Not a later item, past the list, unreadable: the value of old.
        {{"HighFs=4", "SoundQ=1", "HighSoundQ=1"}, 4, 1, false},
        {{"HighFs=7", "SoundQ=1", "HighSoundQ=5", "Dither=0"}, 4, 1, false},
        {{"HighFs=abc", "SoundQ=1", "HighSoundQ=", "Dither=ja"}, 4, 1, false},
        {{"HighFs=-2", "Dither=3"}, 4, 0, true},
    };
    std::string padding;
    for (const auto& c : cases) {
        std::vector<std::string> lines = ChangedLines;
        for (const std::string& r : c.replace) {
            const std::string name = r.substr(0, r.find('=') + 1);
            const auto at = std::find_if(lines.begin(), lines.end(),
                                         [&](const std::string& l) { return l.rfind(name, 0) == 0; });
            if (at != lines.end())
                *at = r;
            else
                lines.push_back(r);
        }
        lines.push_back("Padding=" + (padding += "x"));
        writeFile(lines);
        ReadStoredSettings(store, lists, fields);
        StoredSettings expected = Changed;
        expected.Fs = c.fs;
        expected.SoundQ = c.soundQ;
        expected.signal.dither = c.dither;
        EXPECT_EQ(applied(), expected) << ::testing::PrintToString(c.replace);
    }

    const struct {
        int fs;
        int soundQ;
        bool dither;
        const char* lines; // the two lists' values and what comes beside the nine
    } writes[] = {
        {6, 3, true, "Fs=4 SoundQ=1 HighFs=6 HighSoundQ=3 Dither=1"},
        {5, 1, false, "Fs=4 SoundQ=1 HighFs=5"},
        {4, 4, false, "Fs=4 SoundQ=1 HighSoundQ=4"},
        {4, 1, true, "Fs=4 SoundQ=1 Dither=1"},
        {1, 0, false, "Fs=1 SoundQ=0"},
    };
    for (const auto& w : writes) {
        StoredSettings chosen = Changed;
        chosen.Fs = w.fs;
        chosen.SoundQ = w.soundQ;
        chosen.signal.dither = w.dither;
        ASSERT_TRUE(store.write(chosen));
        QFile written(store.filePath());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        QStringList kept;
        for (const QByteArray& line : written.readAll().split('\n')) {
            const QString text = QString::fromLatin1(line);
            if (text.startsWith(u"Fs=") || text.startsWith(u"SoundQ=") || text.startsWith(u"High") ||
                text.startsWith(u"Dither"))
                kept << text;
        }
        EXPECT_EQ(kept.join(u' ').toStdString(), w.lines);
        // A new start reads the choices back.
        MemoryToneFields nextFields;
        MemorySettingsView nextLists(nextFields);
        ReadStoredSettings(store, nextLists, nextFields);
        EXPECT_EQ(CurrentSettings(nextLists, nextFields), chosen) << w.lines;
    }
}

TEST_F(SettingsStoreTest, AFailedWriteIsReportedAndLeavesNoHalfFile) {
    // A plain file where the maker's folder belongs: nothing can be created below it.
    folder.write(folder.path("Vestrel"), "in the way");
    EXPECT_FALSE(store.write(Changed));
    EXPECT_FALSE(store.read().has_value());
}

// The stored settings file as something else: read as if missing, without waiting; the close's
// write either replaces it with the nine values or says it could not, within its time, and never
// replaces a device, a FIFO, a read-only file or another user's file.
TEST_F(SettingsStoreTest, HostileSettingsFilesNeitherHangNorGetReplacedNorFailFalsely) {
    namespace fs = std::filesystem;
    const fs::path file = store.filePath().toStdString();
    const fs::path vestrel = file.parent_path();
    const fs::path outside = fs::path(folder.folder().toStdString()) / "outside";
    struct Case {
        const char* name;
        bool needsRoot;
        std::function<void()> make;
        bool written;
        std::function<void()> unchanged; // what must still be as it was
        bool readable = false;           // holds the nine values before the write
    };
    const auto isFifo = [](const fs::path& p) {
        return [p] { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(p))); };
    };
    const auto isDevice = [](const fs::path& p) {
        return [p] { EXPECT_TRUE(fs::is_character_file(fs::symlink_status(p))); };
    };
    const auto holds = [](const fs::path& p, std::string text) {
        return [p, text] { EXPECT_EQ(TempFolder::read(p.string()), text); };
    };
    // "\x01" "Fs": split, or the escape would take the F as a hex digit.
    static const char binary[] = "\x00\xff[[[=\n\x01"
                                 "Fs==\r\n[General\n";
    const std::string garbage = std::string(binary, sizeof binary - 1) + std::string(300, '\x7f');
    const std::vector<Case> cases{
        {"fifo", false, [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, false, isFifo(file)},
        {"link to a fifo", false,
         [&] {
             ASSERT_EQ(::mkfifo(outside.c_str(), 0600), 0);
             fs::create_symlink(outside, file);
         },
         false, isFifo(outside)},
        {"link to /dev/zero", false, [&] { fs::create_symlink("/dev/zero", file); }, false, [] {}},
        {"folder", false, [&] { fs::create_directories(file / "inside"); }, false,
         [&] { EXPECT_TRUE(fs::is_directory(file / "inside")); }},
        {"garbage", false, [&] { folder.write(file.string(), garbage); }, true, [] {}},
        {"read-only", false,
         [&] {
             writeFile(ChangedLines);
             fs::permissions(file, fs::perms::owner_read);
         },
         false,
         holds(file, "[General]\nFs=4\nBuffers=0\nBufferSize=4\nSoundQ=0\nWaveForm=2\n"
                     "Flashscreenwhenfinished=1\nDisableScreensaver=1\nFreqSlider1=1\nPositiveOffset=1\n"),
         true},
        {"link to a device node", true,
         [&] {
             ASSERT_EQ(::mknod(outside.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
             fs::create_symlink(outside, file);
         },
         false, isDevice(outside)},
        {"link planted in a shared folder by another user", true,
         [&] {
             fs::permissions(vestrel, fs::perms::all | fs::perms::sticky_bit);
             folder.write(outside.string(), "the victim's own");
             fs::create_symlink(outside, file);
             ASSERT_EQ(::lchown(file.c_str(), 65534, 65534), 0);
         },
         false, holds(outside, "the victim's own")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0)
            continue; // a device node or a second user needs root
        fs::remove_all(vestrel);
        fs::remove_all(outside);
        fs::create_directories(vestrel);
        c.make();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(store.read().has_value(), c.readable);
        EXPECT_EQ(store.write(Changed), c.written);
        // A hang (a fifo without a writer, an endless device) fails here; a write that waits on a
        // busy disk for its fsync must not, so the bound is far above any real write.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        c.unchanged();
        if (c.written) {
            EXPECT_EQ(store.read(), Changed);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(vestrel), fs::directory_iterator()), 1)
            << "no temporary file is left behind";
    }
}

// A settings file larger than any settings file is not read into memory.
TEST_F(SettingsStoreTest, AHugeSettingsFileIsNotRead) {
    writeFile(ChangedLines);
    ASSERT_EQ(::truncate(store.filePath().toLocal8Bit().constData(), off_t{8} << 30), 0);
    EXPECT_FALSE(store.read().has_value());
    ASSERT_TRUE(store.write(Changed));
    EXPECT_EQ(store.read(), Changed);
}

TEST_F(SettingsStoreTest, TheDefaultFileFollowsTheConfigurationFolder) {
    for (const char* sub : {"first", "second"}) {
        const QString home = folder.folder() + QLatin1Char('/') + QLatin1String(sub);
        const tovin::testing::ScopedEnvironment configHome("XDG_CONFIG_HOME", home.toUtf8());
        const SettingsStore user;
        EXPECT_EQ(user.filePath(), home + QStringLiteral("/Vestrel/Tovin Generator.conf"));
        EXPECT_FALSE(user.read().has_value());
        ASSERT_TRUE(user.write(Changed));
        EXPECT_EQ(user.read(), Changed);
    }
}

} // namespace
} // namespace tovin::test
