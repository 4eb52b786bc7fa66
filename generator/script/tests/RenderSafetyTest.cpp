// The renderer as a process, against what users' files and systems do to it: an output that is the
// script, scripts that are not files, full disks, file-size limits, long renders.
#include "ChildProcess.h"
#include "HeadlessFixture.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovin {
namespace {

namespace fs = std::filesystem;
using test::ChildOptions;
using test::ChildRun;
using test::readWav;
using test::runChild;
using test::TempFolder;

ChildRun render(const std::vector<std::string>& args, const ChildOptions& options = {}) {
    std::vector<std::string> all{"--render"};
    all.insert(all.end(), args.begin(), args.end());
    return runChild(TOVINATOR_PROGRAM, all, options);
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

ChildOptions timeLimit(int seconds) {
    ChildOptions options;
    options.timeoutSeconds = seconds;
    return options;
}

ChildOptions fileSizeLimit(rlim_t bytes) {
    ChildOptions options;
    options.fileSizeLimit = bytes;
    return options;
}

const std::vector<std::string> kOneTone{"tone 440 1 0 0 100 ", "end"};

TEST(RenderSafety, AnOutputThatIsTheScriptItselfIsRefused) {
    TempFolder folder;
    const std::string script = folder.script(kOneTone, "s.tns");
    const std::string before = contents(script);
    fs::create_symlink(script, folder.file("link.tns"));
    fs::create_hard_link(script, folder.file("hard.tns"));
    const fs::path previous = fs::current_path();
    fs::current_path(folder.file(""));
    const struct {
        const char* name;
        std::string output;
        std::string script;
        std::string standardInput;  // the shell's `<`
        std::string standardOutput; // the shell's `1<>`: opened without truncating
    } cases[] = {
        {"same name", script, script, "", ""},
        {"relative and absolute", "./s.tns", script, "", ""},
        {"through another folder",
         folder.file("../") + fs::path(folder.file("")).parent_path().filename().string() + "/s.tns", "s.tns",
         "", ""},
        {"symbolic link", folder.file("link.tns"), script, "", ""},
        {"hard link", "hard.tns", script, "", ""},
        // Whatever names them: the script on standard input, the WAV on standard output.
        {"the script on standard input", script, "-", script, ""},
        {"a link to the script on standard input", "link.tns", "-", "hard.tns", ""},
        {"standard output that is the script", "-", script, "", script},
    };
    for (const auto& c : cases) {
        ChildOptions options;
        options.standardInput = c.standardInput;
        options.standardOutput = c.standardOutput;
        const ChildRun r = render({c.output, c.script}, options);
        EXPECT_TRUE(r.exited) << c.name;
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.errors;
        EXPECT_NE(r.errors.find("ist das Skript selbst"), std::string::npos) << c.name << ": " << r.errors;
        EXPECT_EQ(contents(script), before) << c.name;
    }
    EXPECT_EQ(namesIn(folder.file("")), (std::set<std::string>{"s.tns", "link.tns", "hard.tns"}));
    fs::current_path(previous);
}

TEST(RenderSafety, AScriptThatCannotBeReadLeavesAnExistingOutputAsItWas) {
    TempFolder folder;
    const std::string out = folder.file("out.wav");
    fs::create_directory(folder.file("folder.tns"));
    ASSERT_EQ(::mkfifo(folder.file("fifo.tns").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(folder.file("fed.tns").c_str(), 0600), 0);
    // A writer on the second FIFO, with a whole script waiting in it.
    const int writer = ::open(folder.file("fed.tns").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::string script = "tone 440 1 0 0 100 \r\nend\r\n";
    ASSERT_EQ(::write(writer, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    const struct {
        const char* script;
        std::string error;
    } cases[] = {
        {"folder.tns", "Is a directory"},
        {"fifo.tns", "not a regular file"}, // no writer: it must not wait for one
        {"fed.tns", "not a regular file"},
        {"missing.tns", "No such file or directory"},
    };
    for (const auto& c : cases) {
        std::ofstream(out, std::ios::binary) << "the user's old file";
        const ChildRun r = render({out, folder.file(c.script)}, timeLimit(30));
        EXPECT_FALSE(r.timedOut) << c.script;
        EXPECT_EQ(r.status, 1) << c.script << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.error), std::string::npos) << c.script << ": " << r.errors;
        EXPECT_EQ(contents(out), "the user's old file") << c.script;
    }
    ::close(writer);
    EXPECT_EQ(namesIn(folder.file("")),
              (std::set<std::string>{"out.wav", "folder.tns", "fifo.tns", "fed.tns"}));
}

TEST(RenderSafety, TheOutputTakesThePlaceOfTheTargetOnlyAtTheEnd) {
    TempFolder folder;
    const std::string out = folder.file("out.wav");
    const std::string script = folder.script({"delay 1", "Delay 1"});
    // A replaced file keeps its permissions; a symbolic link stays a link to the replaced file.
    std::ofstream(out, std::ios::binary) << "old";
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(out, folder.file("link.wav"));
    for (const std::string& target : {out, folder.file("link.wav")}) {
        const ChildRun r = render({target, script});
        // The script's own error still ends with the WAV of what was played.
        EXPECT_EQ(r.status, 1) << r.errors;
        EXPECT_NE(r.errors.find("Ungültiger Befehl in Zeile 2"), std::string::npos) << r.errors;
        EXPECT_EQ(readWav(out).samples(), 22050u) << target;
        EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    EXPECT_TRUE(fs::is_symlink(folder.file("link.wav")));
    EXPECT_EQ(namesIn(folder.file("")), (std::set<std::string>{"out.wav", "link.wav", "test.tns"}));

    // A device is written directly: no file is created beside it.
    const ChildRun r = render({"/dev/null", script});
    EXPECT_EQ(r.status, 1) << r.errors;
    for (const std::string& name : namesIn("/dev"))
        EXPECT_NE(name.rfind(".null.", 0), 0u) << name;
    // An output that cannot be created leaves nothing behind either.
    const ChildRun missing = render({folder.file("no/such/folder.wav"), script});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.errors.find("No such file or directory"), std::string::npos) << missing.errors;
}

// Ctrl+C, a kill or a closed terminal in the middle of a long render: the half-written temporary
// file goes, the old output stays, and the status is the one shells give a process the signal
// ended.
TEST(RenderSafety, ASignalDuringARenderRemovesTheTemporaryFile) {
    TempFolder folder;
    const std::string out = folder.file("out.wav");
    // About 1 GB at 96000 samples/s: far longer than the test waits.
    const std::string script = folder.script({"tone 1000 3000 0 0 100 ", "end"});
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::ofstream(out, std::ios::binary) << "the user's old file";
        bool sent = false;
        std::uintmax_t sizeWhenSent = 0;
        ChildOptions options = timeLimit(60);
        options.whileRunning = [&](pid_t pid) {
            if (sent)
                return;
            for (const auto& entry : fs::directory_iterator(folder.file(""))) {
                const std::string name = entry.path().filename().string();
                std::error_code ec;
                const std::uintmax_t size = fs::file_size(entry.path(), ec);
                if (name.rfind(".out.wav.", 0) == 0 && !ec && size > 4 * 1024 * 1024) {
                    sizeWhenSent = size;
                    ::kill(pid, signal);
                    sent = true;
                }
            }
        };
        const ChildRun r = render({out, "--bandwidth", "48000", script}, options);
        ASSERT_TRUE(sent) << "no temporary file grew: " << r.errors;
        EXPECT_GT(sizeWhenSent, 4u * 1024 * 1024);
        EXPECT_FALSE(r.timedOut);
        EXPECT_TRUE(r.exited) << "ended by signal " << r.signal;
        EXPECT_EQ(r.status, 128 + signal) << r.errors;
        EXPECT_TRUE(contents(out) == "the user's old file") << "the old output was replaced";
        EXPECT_EQ(namesIn(folder.file("")), (std::set<std::string>{"out.wav", "test.tns"}));
    }
}

// Every other way the render can see itself end removes the temporary file too: a signal whose
// default action ends the process (Ctrl+\\, a closed pipe, a timer, a CPU limit, an abort) ends it
// as that signal would, as shells report it, but without the half-written file; so does a reader
// of its standard error that has gone (`2>&1 | head -1`).
TEST(RenderSafety, EveryOtherEndingSignalRemovesTheTemporaryFileToo) {
    TempFolder folder;
    const std::string out = folder.file("out.wav");
    // About 1 GB at 96000 samples/s: far longer than the test waits. The note of the pause goes to
    // standard error once some 11 MB are written.
    const std::string script =
        folder.script({"tone 1000 60 0 0 100 ", "pause", "tone 1000 3000 0 0 100 ", "end"});
    const struct {
        const char* name;
        int signal;
        bool standardErrorGone; // the signal comes from writing to it, not from a kill
    } cases[] = {
        {"SIGQUIT", SIGQUIT, false},
        {"SIGPIPE", SIGPIPE, false},
        {"SIGALRM", SIGALRM, false},
        {"SIGUSR1", SIGUSR1, false},
        {"SIGXCPU", SIGXCPU, false},
        {"SIGABRT", SIGABRT, false},
        {"the reader of standard error gone", SIGPIPE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(out, std::ios::binary) << "the user's old file";
        bool grown = false;
        ChildOptions options = timeLimit(60);
        options.noCoreFile = true;
        int errorPipe[2] = {-1, -1};
        if (c.standardErrorGone) {
            ASSERT_EQ(::pipe2(errorPipe, O_CLOEXEC), 0);
            ::close(errorPipe[0]); // nobody reads it
            options.standardError = errorPipe[1];
        }
        options.whileRunning = [&](pid_t pid) {
            for (const auto& entry : fs::directory_iterator(folder.file(""))) {
                std::error_code ec;
                const std::uintmax_t size = fs::file_size(entry.path(), ec);
                if (entry.path().filename().string().rfind(".out.wav.", 0) == 0 && !ec &&
                    size > 4 * 1024 * 1024 && !grown) {
                    grown = true;
                    if (!c.standardErrorGone)
                        ::kill(pid, c.signal);
                }
            }
        };
        const ChildRun r = render({out, "--bandwidth", "48000", script}, options);
        if (errorPipe[1] >= 0)
            ::close(errorPipe[1]);
        ASSERT_TRUE(grown) << "no temporary file grew: " << r.errors;
        EXPECT_FALSE(r.timedOut);
        EXPECT_FALSE(r.exited) << "exited with " << r.status;
        EXPECT_EQ(r.signal, c.signal);
        EXPECT_TRUE(contents(out) == "the user's old file") << "the old output was replaced";
        EXPECT_EQ(namesIn(folder.file("")), (std::set<std::string>{"out.wav", "test.tns"}));
        for (const auto& entry : fs::directory_iterator(folder.file("")))
            if (entry.path().filename() != "out.wav" && entry.path().filename() != "test.tns")
                fs::remove(entry.path()); // for the next case
    }
}

// Outputs the render must not replace: a read-only file, and (with a second user, as root) a link
// that another user planted in a shared sticky folder such as /tmp, pointing at the user's file.
TEST(RenderSafety, AReadOnlyOutputOrAPlantedLinkIsRefused) {
    TempFolder folder;
    const std::string script = folder.script({"tone 440 1 0 0 100 ", "end"});
    const std::string readOnly = folder.file("kept.wav");
    std::ofstream(readOnly, std::ios::binary) << "read-only";
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const ChildRun r = render({readOnly, script});
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("ist schreibgeschützt und wurde nicht ersetzt"), std::string::npos) << r.errors;
    EXPECT_TRUE(contents(readOnly) == "read-only") << "the read-only file was replaced";

    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user needs root";
    const fs::path shared = folder.file("shared");
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const std::string victim = folder.file("private.wav");
    std::ofstream(victim, std::ios::binary) << "the victim's own";
    fs::create_symlink(victim, shared / "out.wav");
    ASSERT_EQ(::lchown((shared / "out.wav").c_str(), 65534, 65534), 0); // nobody
    const ChildRun planted = render({(shared / "out.wav").string(), script});
    EXPECT_EQ(planted.status, 1) << planted.errors;
    EXPECT_NE(planted.errors.find("Permission denied"), std::string::npos) << planted.errors;
    EXPECT_TRUE(contents(victim) == "the victim's own") << "the victim's file was replaced";
    EXPECT_TRUE(fs::is_symlink(shared / "out.wav"));
    EXPECT_EQ(namesIn(shared.string()), std::set<std::string>{"out.wav"});
}

TEST(RenderSafety, AFailedWriteSaysWhyAndLeavesAValidWav) {
    TempFolder folder;
    const std::string script = folder.script({"tone 440 60 0 0 100 ", "end"});
    const struct {
        const char* name;
        std::string out;
        ChildOptions options;
        std::string error;
        bool fileKept;
    } cases[] = {
        {"file-size limit", folder.file("limited.wav"), fileSizeLimit(300001), "File too large", true},
        {"full device", "/dev/full", {}, "No space left on device", false},
    };
    for (const auto& c : cases) {
        const ChildRun r = render({c.out, script}, c.options);
        EXPECT_TRUE(r.exited) << c.name << ": ended by signal " << r.signal;
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.errors.find(c.error), std::string::npos) << c.name << ": " << r.errors;
        if (!c.fileKept)
            continue;
        // The header describes every byte of the file: nothing after the last whole sample.
        const test::WavFile wav = readWav(c.out);
        EXPECT_TRUE(wav.valid) << c.name;
        EXPECT_EQ(wav.fileSize, 44 + wav.data.size()) << c.name;
        EXPECT_GT(wav.data.size(), 200000u) << c.name;
        EXPECT_EQ(wav.data.size() % 2, 0u) << c.name;
    }
    EXPECT_EQ(namesIn(folder.file("")), (std::set<std::string>{"limited.wav", "test.tns"}));
}

// Peak memory of a render to /dev/null. Under AddressSanitizer freed memory is held back for a
// while; keep that small so the figure shows what the program holds.
long peakRssKb(const std::vector<std::string>& args) {
    std::string asan = "ASAN_OPTIONS=quarantine_size_mb=1:thread_local_quarantine_size_kb=64";
    if (const char* own = std::getenv("ASAN_OPTIONS"))
        asan += std::string(":") + own;
    ChildOptions options;
    options.environment = {asan};
    options.timeoutSeconds = 600;
    const ChildRun r = render(args, options);
    EXPECT_EQ(r.status, 0) << r.errors;
    return r.peakRssKb;
}

TEST(RenderSafety, MemoryStaysFlatWhateverTheLengthOfTheRenderOrTheLinesPlayed) {
    TempFolder folder;
    const struct {
        const char* name;
        std::vector<std::string> shortRun;
        std::vector<std::string> longRun;
    } cases[] = {
        // 300 s at 22050 samples/s: 13 MB of samples.
        {"tone length",
         {"/dev/null", folder.script({"tone 440 10 0 0 100 ", "end"}, "short.tns")},
         {"/dev/null", folder.script({"tone 440 300 0 0 100 ", "end"}, "long.tns")}},
        // 400 000 lines played.
        {"lines played",
         {"/dev/null", "--passes", "100", folder.script({"rem a comment line", "repeat "}, "rep.tns")},
         {"/dev/null", "--passes", "200000", folder.script({"rem a comment line", "repeat "}, "rep.tns")}},
    };
    for (const auto& c : cases) {
        const long shortKb = peakRssKb(c.shortRun);
        const long longKb = peakRssKb(c.longRun);
        EXPECT_LT(longKb - shortKb, 4 * 1024) << c.name << ": " << shortKb << " kB, then " << longKb << " kB";
    }
}

} // namespace
} // namespace tovin
