// Reading and replacing files the way hostile or unlucky users leave them: FIFOs, devices, folders,
// endless files, read-only files, links planted in shared folders, garbage.
#include "SafeFile.h"
#include "TemporaryFiles.h"
#include "TimeLimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovin {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uid_t kOtherUser = 65534; // nobody

// Reads in binary, so line ends and odd bytes compare as stored. A file that cannot be opened
// gives an empty string.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is a temporary, so the bytes are flushed and the file
// closed when the statement ends.
void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool isRoot() {
    return ::geteuid() == 0;
}

// Gives each test a folder of its own, named after the process and the test, so that runs side by
// side do not meet. Tests count its entries to notice stray temporary files, so whatever a test
// creates there belongs in its expected count.
class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("tovin_files_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder with the same name; its files would spoil
        // the counts.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        // The error code overload keeps a failed cleanup from throwing out of the teardown.
        fs::remove_all(m_dir, ec);
    }
    fs::path path(const char* name) const { return m_dir / name; }
    // Counts one level only, names with a leading dot included, which is how a temporary file
    // beside its target shows up.
    std::size_t entries(const fs::path& folder) const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    fs::path m_dir;
};

// What a save meets where the user's file should be, and what must come of it.
struct HostileTarget {
    const char* name;
    bool needsRoot;
    // Makes the thing at `target` inside `dir`; returns what must still be there afterwards.
    std::function<std::function<void()>(const fs::path& dir, const fs::path& target)> make;
    FileError::Kind kind;
    const char* message; // part of the text
};

// Each case plants something at the target, and replaceFile() must then throw the expected kind of
// FileError promptly, leaving both the planted thing and the number of entries as they were.
TEST_F(SafeFileTest, ASaveNeverReplacesWhatItMustNotAndLeavesNothingBehind) {
    const std::vector<HostileTarget> cases{
        {"fifo", false,
         [](const fs::path&, const fs::path& target) -> std::function<void()> {
             // A plain open of a FIFO for writing waits until someone reads from it, which is what
             // the time check below is about.
             EXPECT_EQ(::mkfifo(target.c_str(), 0600), 0);
             return [target] { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target))); };
         },
         FileError::Kind::NotRegular, "It is not a regular file"},
        {"link to a fifo", false,
         [](const fs::path& dir, const fs::path& target) -> std::function<void()> {
             EXPECT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
             fs::create_symlink(dir / "pipe", target);
             // Looks at the pipe behind the link, since that is what a save through the link would
             // have replaced.
             return [dir] { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "pipe"))); };
         },
         FileError::Kind::NotRegular, "It is not a regular file"},
        {"folder", false,
         [](const fs::path&, const fs::path& target) -> std::function<void()> {
             // The folder inside makes the target non-empty and shows afterwards that its contents
             // survived.
             fs::create_directories(target / "inside");
             return [target] { EXPECT_TRUE(fs::is_directory(target / "inside")); };
         },
         FileError::Kind::System, "Is a directory"},
        {"read-only file", false,
         [](const fs::path&, const fs::path& target) -> std::function<void()> {
             put(target, "keep me");
             // A rename needs write permission on the folder, not on the file it replaces, so the
             // kernel alone would let this file be replaced. The case also runs as root, whom the
             // permission bits do not stop.
             fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return [target] { EXPECT_EQ(contents(target), "keep me"); };
         },
         FileError::Kind::ReadOnly, "ist schreibgeschützt und wurde nicht ersetzt"},
        {"link to a read-only file", false,
         [](const fs::path& dir, const fs::path& target) -> std::function<void()> {
             put(dir / "real", "keep me");
             fs::permissions(dir / "real", fs::perms::owner_read);
             fs::create_symlink(dir / "real", target);
             return [dir] { EXPECT_EQ(contents(dir / "real"), "keep me"); };
         },
         FileError::Kind::ReadOnly, "ist schreibgeschützt"},
        {"device node", true,
         [](const fs::path&, const fs::path& target) -> std::function<void()> {
             // Creating a device node takes root's privileges, hence the flag on this case.
             EXPECT_EQ(::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
             return [target] { EXPECT_TRUE(fs::is_character_file(fs::symlink_status(target))); };
         },
         FileError::Kind::NotRegular, "It is not a regular file"},
        {"link to a device node", true,
         [](const fs::path& dir, const fs::path& target) -> std::function<void()> {
             EXPECT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
             fs::create_symlink(dir / "null", target);
             return [dir] { EXPECT_TRUE(fs::is_character_file(fs::symlink_status(dir / "null"))); };
         },
         FileError::Kind::NotRegular, "It is not a regular file"},
        {"link planted by another user in a shared sticky folder", true,
         [](const fs::path& dir, const fs::path& target) -> std::function<void()> {
             // target is in dir; make dir shared and the link another user's
             fs::create_directories(dir.parent_path() / "private");
             // The victim lies outside the shared folder, so only its contents can tell whether
             // the link was followed.
             const fs::path victim = dir.parent_path() / "private" / "secret";
             put(victim, "the victim's own");
             fs::create_symlink(victim, target);
             // lchown changes the owner of the link itself; chown would follow it and give the
             // victim away. The link now belongs neither to the user running the test nor to the
             // shared folder's owner.
             EXPECT_EQ(::lchown(target.c_str(), kOtherUser, kOtherUser), 0);
             return [victim] { EXPECT_EQ(contents(victim), "the victim's own"); };
         },
         FileError::Kind::System, "Permission denied"},
    };
    for (const HostileTarget& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !isRoot())
            continue; // needs a device node or a second user
        // The shared folder sits one level below "case", so that a case can put things beside it
        // and the next one still clears everything in a single removal.
        const fs::path dir = m_dir / "case" / "shared";
        fs::remove_all(m_dir / "case");
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit); // as /tmp
        const fs::path target = dir / "file";
        const std::function<void()> unchanged = c.make(dir, target);
        // Counted after the case has set itself up: a link to a FIFO starts with two entries, the
        // link and the pipe, and must end with two.
        const std::size_t before = entries(dir);
        const auto start = Clock::now();
        try {
            replaceFile(target.string(), "new contents");
            ADD_FAILURE() << "replaced";
        } catch (const FileError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The text has to name the path the caller gave, even where a link leads elsewhere.
            EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
        }
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "it waited";
        unchanged();
        EXPECT_EQ(entries(dir), before) << "no temporary file is left behind";
    }
}

// A save through a permitted link changes the file at the end of the chain and leaves the links
// standing.
TEST_F(SafeFileTest, LinksTheKernelWouldFollowAreFollowed) {
    const fs::path shared = path("shared");
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    put(path("mine"), "old");
    // The user's own link in a shared folder, and one in a folder of the user's own.
    fs::create_symlink(path("mine"), shared / "own-link");
    replaceFile((shared / "own-link").string(), "through my link");
    // Renaming over the given path instead of the resolved one would turn the link into a regular
    // file and leave "mine" old.
    EXPECT_TRUE(fs::is_symlink(shared / "own-link"));
    EXPECT_EQ(contents(path("mine")), "through my link");
    fs::create_symlink(path("mine"), path("link"));
    // Two steps, link-to-link to link to mine, so resolving only the first link would not be
    // enough.
    fs::create_symlink(path("link"), path("link-to-link"));
    replaceFile(path("link-to-link").string(), "two links on");
    EXPECT_EQ(contents(path("mine")), "two links on");
    if (isRoot()) {
        // Another user's link in a folder that is not shared is that folder owner's business.
        const fs::path own = path("not-shared");
        fs::create_directories(own);
        fs::create_symlink(path("mine"), own / "their-link");
        // Asserted, because with the link still the user's own the rest would pass without testing
        // another owner.
        ASSERT_EQ(::lchown((own / "their-link").c_str(), kOtherUser, kOtherUser), 0);
        replaceFile((own / "their-link").string(), "not shared");
        EXPECT_EQ(contents(path("mine")), "not shared");
    }
}

// The new contents arrive in a different file, so the mode has to be carried over, while a reader
// that is already open stays with the old one.
TEST_F(SafeFileTest, AReplacedFileKeepsItsModeAndAReaderKeepsTheOldContents) {
    const fs::path file = path("a.txt");
    // Without a line end, the getline() below returns the whole of the old contents.
    put(file, "garbage \x01\x02\xff without any line end");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Opened before the save: the descriptor keeps the old file alive after its name has passed to
    // the new one. Writing in place would show the reader the new bytes.
    std::ifstream reader(file, std::ios::binary);
    replaceFile(file.string(), "new\r\n");
    EXPECT_EQ(contents(file), "new\r\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string old;
    std::getline(reader, old);
    EXPECT_EQ(old, "garbage \x01\x02\xff without any line end");
    // Only a.txt itself; a leftover temporary file would make it two.
    EXPECT_EQ(entries(m_dir), 1u);
}

// Two unfinished replacements of the same target exist side by side. Neither is committed, so
// their destructors remove both temporary files.
TEST_F(SafeFileTest, TheTemporaryFileHasAnUnpredictableNameAndIsNeverAPlantedOne) {
    const fs::path file = path("out.wav");
    ReplacementFile first(file.string());
    ReplacementFile second(file.string());
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
    // The temporary file must share the target's folder, since a rename cannot cross file systems.
    EXPECT_EQ(fs::path(first.temporaryPath()).parent_path(), m_dir);
    // The prefix ".out.wav." has 9 characters, so with at least 12 more the name is 21 or longer.
    EXPECT_GE(fs::path(first.temporaryPath()).filename().string().size(),
              std::string(".out.wav.").size() + 12);
    // lstat does not follow links, so a symbolic link under the temporary name would fail the
    // regular file check.
    struct stat st {};
    ASSERT_EQ(::lstat(first.temporaryPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u) << "a file of its own, not a link to someone else's";
}

// What a read meets where a document should be.
TEST_F(SafeFileTest, AReadRefusesWhatIsNoFileWithoutWaiting) {
    // A plain open of a FIFO for reading waits for a writer, and this one has none.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // Reading this device never reaches an end, so it has to be refused by its type, behind a link
    // as well.
    fs::create_symlink("/dev/zero", path("zero-link"));
    fs::create_directories(path("folder"));
    const struct {
        fs::path path;
        FileError::Kind kind;
        const char* message;
    } cases[] = {
        {path("fifo"), FileError::Kind::NotRegular, "Cannot read file"},
        {"/dev/zero", FileError::Kind::NotRegular, "It is not a regular file"},
        {path("zero-link"), FileError::Kind::NotRegular, "It is not a regular file"},
        {path("folder"), FileError::Kind::System, "Is a directory"},
        {path("missing"), FileError::Kind::System, "Cannot open file"},
    };
    // Roomy limits, so that a refusal comes from what the path is and not from a bound.
    const ReadLimits limits{100, 1024, 100 * 1024};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto start = Clock::now();
        try {
            readDocumentFile(c.path.string(), limits);
            ADD_FAILURE() << "read";
        } catch (const FileError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    }
}

TEST_F(SafeFileTest, AReadStopsAtTheFormatsBounds) {
    // A huge file without a line end (sparse: it costs no disk).
    const fs::path endless = path("endless");
    {
        const int fd = ::open(endless.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // Sets the size to 4 GiB of zero bytes. The off_t operand matters: shifting a plain int 4
        // by 30 would overflow.
        ASSERT_EQ(::ftruncate(fd, off_t{4} << 30), 0);
        ::close(fd);
    }
    // The first line never ends, so 1000 bytes within the bound and one beyond it are kept, 1001
    // in all. The total of 48 * 1002 = 48096 is not reached.
    const std::string cut = readDocumentFile(endless.string(), {48, 1000, 48 * 1002});
    EXPECT_EQ(cut.size(), 1001u) << "the line past its bound, then nothing";

    // Four lines of 3 bytes each, 12 in all: two lines give 6 bytes, and a total of 7 ends after
    // the first byte of the third line.
    put(path("lines"), "1\r\n2\r\n3\r\n4\r\n");
    EXPECT_EQ(readDocumentFile(path("lines").string(), {2, 1000, 1000}), "1\r\n2\r\n");
    EXPECT_EQ(readDocumentFile(path("lines").string(), {100, 1000, 7}), "1\r\n2\r\n3");
    // With the largest value as a bound, arithmetic such as adding 1 to it would wrap to 0 and cut
    // the text short.
    const std::size_t all = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(readDocumentFile(path("lines").string(), {all, 1000, all}), "1\r\n2\r\n3\r\n4\r\n");
}

TEST_F(SafeFileTest, FileWorkThatHangsIsLeftBehindAfterItsTime) {
    const fs::path fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Copied into the work by value, because the abandoned thread may still use the name after
    // runWithin() has returned.
    const std::string name = fifo.string();
    const auto start = Clock::now();
    // Opening a FIFO for writing waits for a reader.
    EXPECT_FALSE(runWithin(std::chrono::milliseconds(200), [name] {
        const int fd = ::open(name.c_str(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
    }));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    // Generous, so that a busy machine does not fail the test; the point is that the wait ends at
    // all.
    EXPECT_LT(waited, std::chrono::seconds(5));
    // Let the abandoned work end.
    const int reader = ::open(name.c_str(), O_RDONLY);
    // With a reader present, the worker's pending open returns, and its thread can close the
    // descriptor and finish.
    ASSERT_GE(reader, 0);
    ::close(reader);

    // Capturing by reference works when the work ends in time: runWithin() joins the thread before
    // it returns true, so the write is visible here.
    bool ran = false;
    EXPECT_TRUE(runWithin(std::chrono::seconds(5), [&ran] { ran = true; }));
    EXPECT_TRUE(ran);
}

// A child process holds an unfinished replacement and is ended by each signal in turn; the parent
// checks the folder before and after, and the exit status.
TEST_F(SafeFileTest, ASignalRemovesTheTemporaryFileAndEndsWith128PlusTheSignal) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        put(path("out.wav"), "the old render");
        // The child reports through this pipe that its handlers and temporary file are in place. A
        // signal sent earlier could find neither.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Installed before the temporary file exists, so there is no moment at which a signal
            // would leave it behind.
            endOnSignalsRemovingTemporaryFiles();
            ReplacementFile file(path("out.wav").string());
            file.write("half a render");
            ::write(ready[1], "x", 1);
            // The child never leaves this loop, so the destructor of file does not run and the
            // removal is the handler's work alone. It also keeps the child from going on with the
            // parent's tests.
            for (;;)
                ::pause();
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        // out.wav and the temporary file beside it.
        EXPECT_EQ(entries(m_dir), 2u) << "the temporary file is there while the work runs";
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Tells an exit through the handler from a death by the signal's default action, which has
        // no exit status.
        ASSERT_TRUE(WIFEXITED(status));
        // On Linux SIGHUP is 1, SIGINT 2 and SIGTERM 15, so the statuses are 129, 130 and 143.
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(entries(m_dir), 1u) << "the temporary file is gone";
        EXPECT_EQ(contents(path("out.wav")), "the old render");
        ::close(ready[0]);
        ::close(ready[1]);
    }
}

} // namespace
} // namespace tovin
