// tovinator --render with "-": the WAV on standard output as a pipe's reader takes it, the script
// from standard input, a reader that goes away, and the progress on a terminal. Each run is the
// program itself as a process without a display.
#include "HeadlessFixture.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovin {
namespace {

using test::readWav;
using test::TempFolder;
using test::WavFile;

struct Ended {
    bool exited = false;
    int status = -1;
    int signal = 0;
};

Ended waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// Starts `argv` with the given descriptors as its standard input, output and error (-1: /dev/null)
// and no display in its environment.
pid_t spawn(const std::vector<std::string>& args, int in, int out, int err, bool ignoreSigpipe = false) {
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(in >= 0 ? in : devNull, STDIN_FILENO);
        ::dup2(out >= 0 ? out : devNull, STDOUT_FILENO);
        ::dup2(err >= 0 ? err : devNull, STDERR_FILENO);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        ::signal(SIGPIPE, ignoreSigpipe ? SIG_IGN : SIG_DFL);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Everything a descriptor gives until its end; closes it.
std::string drain(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

struct Output {
    Ended ended;
    std::string out;
    std::string err;
};

// Runs the program with `input` on standard input (or the descriptor `inputFd`) and pipes on
// standard output and error.
Output run(const std::vector<std::string>& args, const std::string& input = {}, int inputFd = -1) {
    int in[2], out[2], err[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    const pid_t pid = spawn(args, inputFd >= 0 ? inputFd : in[0], out[1], err[1]);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    std::thread feeder([fd = in[1], input] {
        std::size_t done = 0;
        while (done < input.size()) {
            const ssize_t n = ::write(fd, input.data() + done, input.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    std::string errors;
    std::thread errorReader([&] { errors = drain(err[0]); });
    Output o;
    o.out = drain(out[0]);
    feeder.join();
    errorReader.join();
    o.err = errors;
    o.ended = waitFor(pid);
    return o;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::string& b, std::size_t at) {
    const auto u = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i]));
    };
    return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

const std::string kProgram = TOVINATOR_PROGRAM;

const std::vector<std::string> kScript = {"rem x", "tone 440 1 0 0 80", "delay 1",
                                          "sweep 100 2000 2 5 50 90 1", "end"};

// A reader of a pipe gets the header with the sizes "unknown" and then exactly the samples of the
// render to a file; Python's wave module, reading standard input, takes them sample for sample.
TEST(RenderPipe, StandardOutputIsAStreamThatAReaderTakesSampleForSample) {
    TempFolder folder;
    const std::string script = folder.script(kScript);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{},
          std::vector<std::string>{"--resolution", "8", "--bandwidth", "22050"}}) {
        std::vector<std::string> toFile{kProgram, "--render", folder.file("file.wav")};
        toFile.insert(toFile.end(), options.begin(), options.end());
        toFile.push_back(script);
        ASSERT_EQ(run(toFile).ended.status, 0);
        const WavFile file = readWav(folder.file("file.wav"));
        ASSERT_TRUE(file.valid);
        ASSERT_GT(file.samples(), 40000u);

        std::vector<std::string> toPipe{kProgram, "--render", "-"};
        toPipe.insert(toPipe.end(), options.begin(), options.end());
        toPipe.push_back(script);
        const Output piped = run(toPipe);
        EXPECT_TRUE(piped.ended.exited);
        EXPECT_EQ(piped.ended.status, 0);
        EXPECT_EQ(piped.err, "") << "messages go to standard error only, and there are none";
        ASSERT_EQ(piped.out.size(), 44 + file.data.size()) << "the samples and nothing after them";
        EXPECT_EQ(piped.out.substr(0, 4), "RIFF");
        EXPECT_EQ(le32(piped.out, 4), 0xFFFFFFFFu);
        EXPECT_EQ(piped.out.substr(36, 4), "data");
        EXPECT_EQ(le32(piped.out, 40), 0xFFFFFFFFu);
        EXPECT_EQ(le32(piped.out, 24), file.rate);
        EXPECT_EQ(piped.out.substr(44), std::string(file.data.begin(), file.data.end()));

        // Python's reader, on the other end of a pipe from the program.
        int pipeEnds[2];
        ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
        const pid_t render = spawn(toPipe, -1, pipeEnds[1], -1);
        ::close(pipeEnds[1]);
        const Output read = run({"python3", "-c",
                                 "import sys, wave\n"
                                 "w = wave.open(sys.stdin.buffer, 'rb')\n"
                                 "frames = w.readframes(1 << 30)\n"
                                 "sys.stderr.write('%d %d %d' % (w.getnchannels(), w.getsampwidth(), "
                                 "w.getframerate()))\n"
                                 "sys.stdout.buffer.write(frames)\n"},
                                {}, pipeEnds[0]);
        ::close(pipeEnds[0]);
        EXPECT_EQ(waitFor(render).status, 0);
        ASSERT_EQ(read.ended.status, 0) << read.err;
        EXPECT_EQ(read.err, "1 " + std::to_string(file.bits / 8) + " " + std::to_string(file.rate));
        EXPECT_EQ(read.out, std::string(file.data.begin(), file.data.end()));
    }
}

// "-" as the script reads standard input, a pipe: "repeat" plays it again from the first line.
TEST(RenderPipe, TheScriptFromStandardInputRendersAsTheFile) {
    TempFolder folder;
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> options;
    } cases[] = {
        {"to the end", kScript, {}},
        {"repeated", {"rem x", "tone 440 1 0 0 80", "delay 1", "repeat"}, {"--passes", "3"}},
    };
    for (const auto& c : cases) {
        const std::string script = folder.script(c.lines);
        std::vector<std::string> fromFile{kProgram, "--render", folder.file("file.wav")};
        fromFile.insert(fromFile.end(), c.options.begin(), c.options.end());
        fromFile.push_back(script);
        ASSERT_EQ(run(fromFile).ended.status, 0) << c.name;
        std::vector<std::string> fromInput{kProgram, "--render", folder.file("input.wav"), "-"};
        fromInput.insert(fromInput.end(), c.options.begin(), c.options.end());
        const Output o = run(fromInput, contents(script));
        EXPECT_EQ(o.ended.status, 0) << c.name << ": " << o.err;
        EXPECT_EQ(o.err, "") << c.name;
        EXPECT_EQ(o.out, "") << c.name;
        const WavFile wav = readWav(folder.file("input.wav"));
        EXPECT_TRUE(wav.valid) << c.name;
        EXPECT_EQ(wav.data, readWav(folder.file("file.wav")).data) << c.name;
    }
    // Standard input and output together: a filter.
    const std::string script = folder.script(kScript);
    ASSERT_EQ(run({kProgram, "--render", folder.file("file.wav"), script}).ended.status, 0);
    const Output filter = run({kProgram, "--render", "-", "-"}, contents(script));
    EXPECT_EQ(filter.ended.status, 0) << filter.err;
    const WavFile file = readWav(folder.file("file.wav"));
    EXPECT_EQ(filter.out.substr(44), std::string(file.data.begin(), file.data.end()));
}

// A reader that stops reading ends the render without a word: by SIGPIPE as any writer of a
// pipeline, or, when the signal is ignored, with the status a shell shows for it.
TEST(RenderPipe, AReaderThatGoesAwayEndsTheRenderQuietly) {
    TempFolder folder;
    const std::string script = folder.script({"tone 440 600 0 0 80", "end"});
    for (const bool ignored : {false, true}) {
        int out[2], err[2];
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
        const pid_t pid = spawn({kProgram, "--render", "-", script}, -1, out[1], err[1], ignored);
        ::close(out[1]);
        ::close(err[1]);
        char header[44];
        std::size_t got = 0;
        while (got < sizeof header) {
            const ssize_t n = ::read(out[0], header + got, sizeof header - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        ::close(out[0]);
        const std::string errors = drain(err[0]);
        const Ended ended = waitFor(pid);
        EXPECT_EQ(got, sizeof header);
        EXPECT_EQ(errors, "") << "SIGPIPE ignored: " << ignored;
        if (ignored) {
            EXPECT_TRUE(ended.exited);
            EXPECT_EQ(ended.status, 128 + SIGPIPE);
        } else {
            EXPECT_EQ(ended.signal, SIGPIPE);
        }
    }
}

// A run on a terminal: everything the program writes to it, until it ends.
Output runOnTerminal(const std::vector<std::string>& args) {
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        std::vector<std::string> all = args;
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Output o;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // EIO once the program and its terminal have ended
        o.out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(master);
    o.ended = waitFor(pid);
    return o;
}

// On a terminal the render shows the time done and the script's known total on one line it
// writes over, and takes the line away at the end; WAV data is never written to a terminal.
TEST(RenderPipe, ProgressOnlyOnATerminal) {
    TempFolder folder;
    // Long enough that the progress is written more than once; a device takes the WAV, so that no
    // disk holds the third of a gigabyte.
    const std::string script = folder.script({"tone 440 1800 0 0 80", "delay 1", "end"});
    const Output shown = runOnTerminal({kProgram, "--render", "/dev/null", "--bandwidth", "48000", script});
    EXPECT_EQ(shown.ended.status, 0) << shown.out;
    EXPECT_NE(shown.out.find("\r0:00 / 30:01\x1b[K"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find(" / 30:01"), shown.out.rfind(" / 30:01")) << "updated as it goes: " << shown.out;
    EXPECT_EQ(shown.out.substr(shown.out.size() - 4), "\r\x1b[K") << "the line is taken away at the end";

    // Not a terminal: the same render prints nothing.
    const Output quiet = run({kProgram, "--render", "/dev/null", "--bandwidth", "48000", script});
    EXPECT_EQ(quiet.ended.status, 0);
    EXPECT_EQ(quiet.err, "");

    const Output refused = runOnTerminal({kProgram, "--render", "-", script});
    EXPECT_EQ(refused.ended.status, 2);
    EXPECT_NE(refused.out.find("nicht auf ein Terminal"), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("RIFF"), std::string::npos);
}

} // namespace
} // namespace tovin
