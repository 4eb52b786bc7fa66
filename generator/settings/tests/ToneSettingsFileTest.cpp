/*
 * Checks how SaveSettings and LoadSettings carry the four memory slots of a preset bank to and
 * from a text file of 48 lines, twelve to a slot. The format tests split FreshFile with linesOf,
 * change lines by index, join them and hand the bytes to the fixture's load helper, which returns
 * the error text. Line i of slot n is at 12 * (n - 1) + i, with i counted from 0. The later tests
 * turn to the file system: failing writes, FIFOs, devices, folders and the command-line entry. A
 * refused load must change neither the bank nor the button captions.
 */
#include "ToneSettingsFile.h"
#include "NumberReaders.h"
#include "SettingsFixture.h"

#include <QDir>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovin::test {
namespace {

// One slot as it stands in the file: Name, fEdit, InitFreq, FinalFreq, ActivePage, Duration,
// Amplitude, WaveForm, Loop, Logarithmic, Pulses, DutyCycle. WaveForm is thus at index 7 and the
// two Booleans are at 8 and 9, which the edits below rely on.
std::string freshBlock(int n) {
    return "Memory " + std::to_string(n) +
           "\r\n1000\r\n100\r\n10000\r\nconstant\r\n3\r\n100\r\n0\r\nTrue\r\nTrue\r\n0\r\n50\r\n";
}
const std::string FreshFile = freshBlock(1) + freshBlock(2) + freshBlock(3) + freshBlock(4);

// The 48 lines of a file, to be edited one by one and joined again.
std::vector<std::string> linesOf(const std::string& file) {
    // Each line, the last one included, must end in "\r\n"; the loop finds its way from one line
    // end to the next.
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < file.size()) {
        const std::size_t end = file.find("\r\n", from);
        lines.push_back(file.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}
// Puts a line end after the last line too, so join(linesOf(file)) gives back the same bytes.
// Another lineEnd turns the same lines into a file of a different style.
std::string join(const std::vector<std::string>& lines, const char* lineEnd = "\r\n") {
    std::string out;
    for (const std::string& line : lines)
        out += line + lineEnd;
    return out;
}

// GoogleTest builds a new fixture for each test, so the bank and the folder start afresh every
// time. Within one test they live on from case to case.
class ToneSettingsFileTest : public ControlsTest {
protected:
    ToneSettingsFileTest() {
        // The page is set before the bank is filled, and FreshFile expects "constant" as the fifth
        // line of each block.
        fields.setActivePage(TonePage::Constant);
        bank.fill();
    }

    // Loads `bytes` from a file; returns the error text, or nothing when it loaded.
    std::optional<std::string> load(const std::string& bytes) {
        // Every call writes over the same file, so a test may load many variants in turn. The bank
        // is not reset in between.
        const std::string path = folder.path("load.tnp");
        folder.write(path, bytes);
        try {
            LoadSettings(path, bank);
            return std::nullopt;
        } catch (const std::exception& e) {
            // Catches std::exception rather than ToneSettingsFileError, so errors from number and
            // Boolean conversion also come back as text.
            return std::string(e.what());
        }
    }

    TempFolder folder;
};

TEST_F(ToneSettingsFileTest, AFileSavedAfterAFreshStartHasTheExactBytes) {
    const std::string path = folder.path("fresh.tnp");
    SaveSettings(path, bank);
    EXPECT_EQ(TempFolder::read(path), FreshFile);
    // Loading it relabels the buttons with the slot names.
    LoadSettings(path, bank);
    EXPECT_EQ(bar.captions, (std::array<std::string, 4>{"Memory 1", "Memory 2", "Memory 3", "Memory 4"}));
}

TEST_F(ToneSettingsFileTest, EveryFieldGoesToItsLineAndComesBack) {
    MemoryRecords records = bank.records();
    // Index 2 is slot 3. The values are chosen so that no two texts are alike and a swapped line
    // would show. Blanks, a tab, an empty text and "abc" in a frequency prove that the texts are
    // stored as typed, without a check.
    records[2] = MemoryRecord{.Name = "Größe ½",
                              .fEdit = " 440 ",
                              .InitFreq = "",
                              .FinalFreq = "abc",
                              .ActivePage = "sweep",
                              .Duration = "\t9",
                              .Amplitude = "80",
                              .WaveForm = -2,
                              .Loop = false,
                              .Pulses = "5",
                              .DutyCycle = "25.5",
                              .Logarithmic = true,
                              .PositiveOffset = true};
    bank.replace(records);
    const std::string path = folder.path("all.tnp");
    SaveSettings(path, bank);
    const std::vector<std::string> lines = linesOf(TempFolder::read(path));
    // ASSERT, not EXPECT: with fewer lines the iterators up to begin() + 36 would run past the
    // end.
    ASSERT_EQ(lines.size(), 48u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 24, lines.begin() + 36),
              (std::vector<std::string>{"Größe ½", " 440 ", "", "abc", "sweep", "\t9", "80", "-2", "False",
                                        "True", "5", "25.5"}));

    // The file has no line for PositiveOffset. Setting it in otherwise empty records before the
    // load shows that each other field comes from the file and this one from the bank.
    MemoryRecords cleared = bank.records();
    for (MemoryRecord& r : cleared) {
        r = MemoryRecord{};
        r.PositiveOffset = true;
    }
    bank.replace(cleared);
    LoadSettings(path, bank);
    for (MemoryRecord& r : records)
        r.PositiveOffset = true;
    EXPECT_EQ(bank.records(), records) << "every field back, the positive offset kept from before the load";
}

TEST_F(ToneSettingsFileTest, BooleanLines) {
    const struct {
        const char* text;
        std::optional<bool> value; // nothing: the load fails with the conversion error
    } cases[] = {{"True", true}, {"true", true}, {"FALSE", false}, {"fAlSe", false}, {"1", true},
                 {"0", false},   {"-1", true},   {"0.0", false},   {"2.5", true},    {"yes", {}},
                 {"", {}},       {"True ", {}},  {"T", {}},        {"1x", {}}};
    // One text goes into both Boolean lines, in different slots, so a single load covers both
    // fields. For a bad text the load already stops at slot 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> lines = linesOf(FreshFile);
        lines[8] = c.text;      // Loop of slot 1
        lines[12 + 9] = c.text; // Logarithmic of slot 2
        const std::optional<std::string> error = load(join(lines));
        if (c.value) {
            ASSERT_FALSE(error) << *error;
            EXPECT_EQ(bank.slot(1).Loop, *c.value);
            EXPECT_EQ(bank.slot(2).Logarithmic, *c.value);
        } else {
            // An empty optional is unequal to any string, so a load that wrongly succeeds fails
            // here too.
            EXPECT_EQ(error, "'" + std::string(c.text) + "' is not a valid boolean value");
        }
    }
}

TEST_F(ToneSettingsFileTest, WaveFormLines) {
    const struct {
        const char* text;
        std::optional<int> value; // nothing: "Invalid numeric input"
    } cases[] = {{"2", 2},    {" 2", 2}, {"\t2", 2},         {"2 Dreieck", 2}, {"2\tx", 2},
                 {"-1", -1},  {"+1", 1}, {"007", 7},         {"2x", {}},       {"x", {}},
                 {"1.0", {}}, {"-", {}}, {"2147483648", {}}, {"", {}}}; // an empty line: the number is looked
                                                                        // for on the next line, "True"
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> lines = linesOf(FreshFile);
        lines[12 + 7] = c.text; // WaveForm of slot 2
        const std::optional<std::string> error = load(join(lines));
        if (c.value) {
            ASSERT_FALSE(error) << *error;
            EXPECT_EQ(bank.slot(2).WaveForm, *c.value);
            // With "2 Dreieck" the number ends at the blank. The rest of the line has to be
            // dropped, or it would be taken for Loop and the load would fail.
            EXPECT_TRUE(bank.slot(2).Loop) << "the next line is read as the Boolean";
        } else {
            EXPECT_EQ(error, "Invalid numeric input");
        }
    }
}

TEST_F(ToneSettingsFileTest, FilesThatEndEarlyOrLate) {
    const std::vector<std::string> full = linesOf(FreshFile);
    const struct {
        std::size_t lines;
        bool loads;
    } cases[] = {{44, false}, {45, false}, {46, true}, {47, true}, {48, true}, {49, true}, {60, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        std::vector<std::string> lines = full;
        // Cuts the list when it is too long and fills it up with "extra" when it is too short: 60
        // gives twelve surplus lines, which the load must ignore.
        lines.resize(c.lines, "extra");
        // Empties the slots first, so that an empty Pulses or DutyCycle comes from this load and a
        // "0" or "50" is not left over from the case before.
        bank.replace(MemoryRecords{});
        const std::optional<std::string> error = load(join(lines));
        if (!c.loads) {
            EXPECT_EQ(error, "'' is not a valid boolean value");
            continue;
        }
        ASSERT_FALSE(error) << *error;
        EXPECT_EQ(bank.slot(4).Pulses, c.lines >= 47 ? "0" : "");
        EXPECT_EQ(bank.slot(4).DutyCycle, c.lines >= 48 ? "50" : "");
        EXPECT_EQ(bank.slot(4).Logarithmic, true);
    }
    // A missing wave-form line reads as 0; the Boolean after it is then missing too.
    std::vector<std::string> lines = full;
    lines.resize(43);
    EXPECT_EQ(load(join(lines)), "'' is not a valid boolean value");
}

TEST_F(ToneSettingsFileTest, LineEndsAndAnEmptyName) {
    std::vector<std::string> lines = linesOf(FreshFile);
    lines[0] = "";
    lines[12] = "  Zwei  ";
    // Plain LF line ends and no line end after the last line.
    std::string bytes = join(lines, "\n");
    // Takes off the final "\n", so the last "50" ends with the file.
    bytes.pop_back();
    ASSERT_FALSE(load(bytes));
    EXPECT_EQ(bar.captions[0], "");
    EXPECT_EQ(bank.slot(1).Name, "");
    EXPECT_EQ(bank.slot(2).Name, "  Zwei  ") << "texts are not trimmed";
    EXPECT_EQ(bank.slot(4).DutyCycle, "50");
}

TEST_F(ToneSettingsFileTest, AFailedLoadLeavesTheBankAndTheCaptionsWhole) {
    // Copies, not references: they must keep the old state while the loads run.
    const MemoryRecords before = bank.records();
    const auto captions = bar.captions;
    const struct {
        const char* why;
        std::function<std::string()> bytes;
    } cases[] = {
        {"a bad Boolean in slot 3",
         [] {
             std::vector<std::string> lines = linesOf(FreshFile);
             // New names in all four slots make a partial load visible: if slots were taken over
             // as they are read, "Neu" would be in the bank or on a button when slot 3 fails.
             for (std::string& line : lines)
                 if (line.starts_with("Memory"))
                     line = "Neu";
             lines[24 + 9] = "ja";
             return join(lines);
         }},
        {"a bad wave form in slot 4",
         [] {
             std::vector<std::string> lines = linesOf(FreshFile);
             // The fault is in the last slot, so three complete records have been read before the
             // load gives up.
             lines[36 + 7] = "sine";
             return join(lines);
         }},
        {"a file that ends in slot 2", [] { return FreshFile.substr(0, 200); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(load(c.bytes()));
        EXPECT_EQ(bank.records(), before);
        EXPECT_EQ(bar.captions, captions);
    }
    // A file that is not there.
    EXPECT_THROW(LoadSettings(folder.path("missing.tnp"), bank), ToneSettingsFileError);
    EXPECT_EQ(bank.records(), before);
}

TEST_F(ToneSettingsFileTest, AFailedSaveLeavesTheOldFileWhole) {
    const std::string path = folder.path("kept.tnp");
    folder.write(path, "old contents\r\n");
    MemoryRecords records = bank.records();
    records[0].Name = std::string(4000, 'x'); // more than the file may grow to
    bank.replace(records);

    // Files may grow to 100 bytes only: the write fails halfway, as on a full disk.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it leaves
    // the write to fail with an error that SaveSettings can report.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::optional<std::string> error;
    try {
        SaveSettings(path, bank);
    } catch (const ToneSettingsFileError& e) {
        error = e.what();
    }
    // The limit and the signal handler are restored before the checks, since a failed ASSERT
    // leaves the test at once and the 100 bytes would then apply to the whole process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldSignal);

    ASSERT_TRUE(error) << "the save must fail";
    EXPECT_NE(error->find(path), std::string::npos) << *error;
    EXPECT_EQ(TempFolder::read(path), "old contents\r\n");
    EXPECT_EQ(QDir(folder.folder()).entryList(QDir::Files), QStringList{"kept.tnp"})
        << "no temporary file left";

    // A folder that does not exist: nothing is written.
    EXPECT_THROW(SaveSettings(folder.path("no/such/folder.tnp"), bank), ToneSettingsFileError);
}

// What `tovinator x.tnp` and Presets öffnen may meet instead of a tone settings file: refused or cut
// at once with one error, the presets as they were, the memory as it was.
TEST_F(ToneSettingsFileTest, HostileFilesAreRefusedWithoutWaitingOrFillingTheMemory) {
    const std::string fifo = folder.path("fifo.tnp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = folder.path("zero.tnp");
    // A symbolic link gives the device a name ending in "tnp", which the command line asks for.
    // The check must look at the target, not the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QString::fromStdString(zero)));
    const std::string endless = folder.path("endless.tnp"); // sparse: no disk space used
    folder.write(endless, "");
    // 8 GiB that read as zero bytes without a line end. off_t{8} makes the shift 64 bits wide
    // where off_t is; a plain int would overflow.
    ASSERT_EQ(::truncate(endless.c_str(), off_t{8} << 30), 0);
    QDir().mkpath(folder.folder() + QStringLiteral("/folder.tnp"));
    const struct {
        std::string path;
        bool fromCommandLine;
        const char* error;
    } cases[] = {
        {fifo, true, "It is not a regular file"},
        {zero, true, "It is not a regular file"},
        {"/dev/zero", false, "Cannot read file \"/dev/zero\". It is not a regular file"},
        {folder.path("folder.tnp"), false, "Is a directory"},
        {endless, true, "is not a valid boolean value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        bank.fill();
        bar.captions[0] = "Speicher 1";
        const MemoryRecords before = bank.records();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // ru_maxrss is a high-water mark in KiB on Linux and does not fall, so the difference
        // below is what this case added to the peak. The bound is 50 MiB.
        const long peakBefore = usage.ru_maxrss;
        const auto start = std::chrono::steady_clock::now();
        try {
            if (c.fromCommandLine) {
                // The path must get past the name check and then throw. A return with either
                // result reaches ADD_FAILURE.
                EXPECT_TRUE(LoadSettingsFromCommandLine(c.path, bank));
            } else {
                LoadSettings(c.path, bank);
            }
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        // A hang on an endless or blocking file fails here; a busy machine must not.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        getrusage(RUSAGE_SELF, &usage);
        EXPECT_LT(usage.ru_maxrss - peakBefore, 50 * 1024) << "KiB more at the peak";
        EXPECT_EQ(bank.records(), before);
        EXPECT_EQ(bar.captions[0], "Speicher 1");
    }
}

TEST_F(ToneSettingsFileTest, ASaveNeverReplacesAReadOnlyFileOrAFifo) {
    const std::string readOnly = folder.path("kept.tnp");
    folder.write(readOnly, "old contents\r\n");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const std::string fifo = folder.path("fifo.tnp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {readOnly, "Die Datei \"" + readOnly + "\" ist schreibgeschützt und wurde nicht ersetzt."},
        {fifo, "Cannot create file \"" + fifo + "\". It is not a regular file"},
    };
    for (const auto& c : cases) {
        try {
            SaveSettings(c.path, bank);
            ADD_FAILURE() << "saved over " << c.path;
        } catch (const ToneSettingsFileError& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
    EXPECT_EQ(TempFolder::read(readOnly), "old contents\r\n");
    struct stat st {};
    // lstat does not follow links, so a FIFO replaced by a link would be noticed as well.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Hidden brings in dot files and System the FIFO, which Files alone leaves out. Two entries
    // mean that neither save left a temporary file behind.
    EXPECT_EQ(QDir(folder.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST_F(ToneSettingsFileTest, CommandLineLoadsOnlyExistingFilesEndingInTnp) {
    MemoryRecords named = bank.records();
    named[0].Name = "Vom Aufruf";
    // A second bank with its own view writes the files, so saving does not touch the captions
    // checked below.
    MemoryPresetView otherBar;
    PresetBank other(fields, lists, otherBar);
    other.replace(named);
    for (const char* name : {"a.tnp", "b.TNP", "cTnp", "dtnp", "e.tnp.bak"})
        SaveSettings(folder.path(name), other);
    QDir().mkpath(folder.folder() + QStringLiteral("/folder.tnp"));

    // The last three characters decide, case included, and no dot is needed: "dtnp" loads, "b.TNP"
    // does not. A missing file or a folder gives false here, not an exception.
    const struct {
        const char* name;
        bool loads;
    } cases[] = {{"a.tnp", true},      {"b.TNP", false},       {"cTnp", false},      {"dtnp", true},
                 {"e.tnp.bak", false}, {"missing.tnp", false}, {"folder.tnp", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bank.fill();
        // Set again for each case, or "Vom Aufruf" from the load of "a.tnp" would still be there
        // when "b.TNP" is checked.
        bar.captions[0] = "Speicher 1";
        EXPECT_EQ(LoadSettingsFromCommandLine(folder.path(c.name), bank), c.loads);
        EXPECT_EQ(bar.captions[0], c.loads ? "Vom Aufruf" : "Speicher 1");
    }
    EXPECT_FALSE(LoadSettingsFromCommandLine("", bank));
}

} // namespace
} // namespace tovin::test
