// A script on standard input as pipes and terminals bring it: the program itself as a process, its
// standard input a pipe the test writes to as slowly or as endlessly as it likes, its standard
// error a terminal (where the progress is shown) or a pipe, --play heard through a private
// PulseAudio server.
#include "PulseServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovin {
namespace {

using namespace std::chrono_literals;

// The program as a process whose descriptors the test holds: standard input the reading end of a
// pipe (`input` is its writing end), standard output a pipe (`output`), standard error a terminal
// (`terminal` is its other side) or a pipe (`errors`).
class Running {
public:
    Running(const std::vector<std::string>& args, bool errorOnTerminal,
            const std::vector<std::string>& environment = {}) {
        ::signal(SIGPIPE, SIG_IGN); // the test writes to a program that may have gone
        int in[2], out[2], err[2] = {-1, -1};
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        int slave = -1;
        if (errorOnTerminal) {
            if (::openpty(&terminal, &slave, nullptr, nullptr, nullptr) != 0)
                return;
            ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
        } else if (::pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<std::string> all{TOVINATOR_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env(environment);
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
                env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(errorOnTerminal ? slave : err[1], STDERR_FILENO);
            ::signal(SIGPIPE, SIG_DFL);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        if (slave >= 0)
            ::close(slave);
        if (err[1] >= 0)
            ::close(err[1]);
        input = in[1];
        output = out[0];
        errors = err[0];
    }
    ~Running() {
        if (pid > 0 && !ended)
            end(SIGKILL);
        for (int fd : {input, output, errors, terminal})
            if (fd >= 0)
                ::close(fd);
    }

    // Writes all of `bytes` to the program's standard input; false once it takes no more.
    bool write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(input, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    void closeInput() {
        ::close(input);
        input = -1;
    }
    void closeOutput() {
        ::close(output);
        output = -1;
    }

    // Reads what the program has written to standard output and to its terminal or error pipe, for
    // up to `wait`, until `done` holds.
    bool readUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            int& second = terminal >= 0 ? terminal : errors;
            int* const sources[2] = {&output, &second};
            std::string* const into[2] = {&out, &shown};
            pollfd fds[2] = {{output, POLLIN, 0}, {second, POLLIN, 0}};
            if (::poll(fds, 2, static_cast<int>(std::min<long>(left.count(), 100))) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buffer[65536];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    into[i]->append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    // The end (a terminal whose program has gone says EIO).
                    ::close(fds[i].fd);
                    *sources[i] = -1;
                }
            }
        }
        return true;
    }

    // Waits up to `wait` for the program to end, reading what it writes meanwhile.
    bool waitForEnd(std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            rusage usage{};
            if (::wait4(pid, &status, WNOHANG, &usage) == pid) {
                ended = true;
                exited = WIFEXITED(status);
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                peakRssKb = usage.ru_maxrss;
                break;
            }
            readUntil([] { return false; }, 20ms);
        }
        readUntil([] { return false; }, 50ms);
        return ended;
    }
    void end(int sig) {
        ::kill(pid, sig);
        waitForEnd(10s);
    }
    int status() const { return status_; }

    pid_t pid = -1;
    int input = -1, output = -1, errors = -1, terminal = -1;
    std::string out;   // standard output so far
    std::string shown; // the terminal's or the error pipe's text so far
    bool ended = false;
    bool exited = false;
    int status_ = -1;
    int signal = 0;
    long peakRssKb = 0;
};

// Writes `line` to the program's standard input again and again on a thread of its own, until the
// program takes no more or `limit` bytes have gone.
class EndlessInput {
public:
    EndlessInput(Running& program, std::string line, std::size_t limit = SIZE_MAX)
        : m_thread([&program, line = std::move(line), limit, this] {
              std::string chunk;
              while (chunk.size() < 65536)
                  chunk += line;
              while (!m_stop && m_written < limit && program.write(chunk))
                  m_written += chunk.size();
          }) {}
    ~EndlessInput() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::size_t written() const { return m_written; }
    // Until the limit has gone (or the program took no more).
    void finish() { m_thread.join(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_written{0};
    std::thread m_thread;
};

// --play of a script still coming on standard input, with the progress shown on a terminal: the
// first line sounds as soon as it has come (nothing reads the rest ahead for the total), and a stop
// signal ends the play at once while it waits for the next line.
TEST(StandardInput, PlayStartsOnTheFirstLineAndAStopSignalEndsItsWaitForTheNext) {
    for (const int stop : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(stop == SIGINT ? "SIGINT" : "SIGTERM");
        test::PulseServer server;
        ASSERT_TRUE(server.running()) << server.log();
        Running play({"--play", "-"}, true);
        ASSERT_GT(play.pid, 0);
        ASSERT_TRUE(play.write("rem from a slow producer\r\ntone 1000 1 0 0 80\r\n"));
        EXPECT_TRUE(play.readUntil([&] { return play.out == "Zeile 1: rem\nZeile 2: tone\n"; }, 15s))
            << "nothing played while standard input stays open: '" << play.out << "'";
        // The tone has ended; the play waits for the next line.
        play.readUntil([] { return false; }, 1500ms);
        const auto sent = std::chrono::steady_clock::now();
        ::kill(play.pid, stop);
        EXPECT_TRUE(play.waitForEnd(3s)) << "the stop signal did not end the wait for standard input";
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 3s);
        EXPECT_TRUE(play.exited);
        EXPECT_EQ(play.status(), 128 + stop) << play.shown;
        EXPECT_EQ(play.out, "Zeile 1: rem\nZeile 2: tone\n");
    }
}

// Whatever --play is waiting on when the stop signal comes (here: writing a line to a standard
// output that nobody reads), it ends soon after.
TEST(StandardInput, AStopSignalEndsAPlayThatCannotWriteItsLines) {
    Running play({"--play", "-"}, false);
    ASSERT_GT(play.pid, 0);
    // Far more labels than a pipe holds, then a line that waits.
    std::string script;
    for (int i = 0; i < 20000; ++i)
        script += "rem a line\r\n";
    script += "delay 600\r\n";
    std::thread writer([&] { play.write(script); });
    // Nothing reads its standard output: it fills, and the program waits in its write.
    std::this_thread::sleep_for(2s);
    const auto sent = std::chrono::steady_clock::now();
    ::kill(play.pid, SIGTERM);
    int status = 0;
    bool ended = false;
    while (std::chrono::steady_clock::now() - sent < 10s) {
        if (::waitpid(play.pid, &status, WNOHANG) == play.pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    if (!ended) {
        ::kill(play.pid, SIGKILL);
        ::waitpid(play.pid, nullptr, 0);
    }
    play.ended = true;
    writer.join(); // the program's end ends the write
    play.closeInput();
    ASSERT_TRUE(ended) << "the play hangs in its write";
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

// Under AddressSanitizer freed memory is held back for a while; keep that small so that a peak
// shows what the program holds.
std::string smallQuarantine() {
    std::string asan = "ASAN_OPTIONS=quarantine_size_mb=1:thread_local_quarantine_size_kb=64";
    if (const char* own = std::getenv("ASAN_OPTIONS"))
        asan += std::string(":") + own;
    return asan;
}

// tovinator --render - - fed without end, its progress on a terminal: the WAV comes at once, as a
// pipeline's reader takes it, and the render's memory stays that of a short script however much
// comes in.
TEST(StandardInput, ARenderOfAnEndlessScriptWritesAtOnceInBoundedMemory) {
    long shortKb = 0;
    {
        Running render({"--render", "-", "-"}, true, {smallQuarantine()});
        std::string script;
        for (int i = 0; i < 20; ++i)
            script += "tone 1000 1 0 0 80\n";
        render.write(script + "end\n");
        render.closeInput();
        EXPECT_TRUE(render.waitForEnd(30s));
        EXPECT_EQ(render.status(), 0);
        shortKb = render.peakRssKb;
    }
    Running render({"--render", "-", "-"}, true, {smallQuarantine()});
    ASSERT_GT(render.pid, 0);
    EndlessInput input(render, "tone 1000 1 0 0 80\n");
    EXPECT_TRUE(render.readUntil([&] { return render.out.size() >= 1000000; }, 20s))
        << "only " << render.out.size() << " bytes of WAV after " << input.written() << " bytes of script";
    // The reader goes away, as `head -c 1000000` does.
    render.closeOutput();
    EXPECT_TRUE(render.waitForEnd(10s));
    EXPECT_EQ(render.signal, SIGPIPE);
    EXPECT_LT(render.peakRssKb - shortKb, 16 * 1024) << shortKb << " kB, then " << render.peakRssKb << " kB";
}

// Peak memory of a render of an endless stream of comment lines cut off after `bytes`.
long remStreamPeakKb(std::size_t bytes) {
    Running render({"--render", "/dev/null", "-"}, false, {smallQuarantine()});
    EndlessInput(render, "rem a comment line\r\n", bytes).finish();
    render.closeInput();
    EXPECT_TRUE(render.waitForEnd(60s));
    // The stream has no end line: the line after its end is no command.
    EXPECT_EQ(render.status(), 1) << render.shown.substr(0, 300);
    EXPECT_NE(render.shown.find("Ungültiger Befehl in Zeile"), std::string::npos)
        << render.shown.substr(0, 300);
    return render.peakRssKb;
}

// An endless stream of lines that play nothing keeps no more than a pass of the script needs for
// "repeat", and never more than its bound.
TEST(StandardInput, AStreamOfCommentLinesKeepsTheMemoryFlat) {
    const long shortKb = remStreamPeakKb(64 * 1024);
    const long longKb = remStreamPeakKb(32 * 1024 * 1024);
    EXPECT_LT(longKb - shortKb, 6 * 1024) << shortKb << " kB, then " << longKb << " kB";
}

// "repeat" reads standard input again from what was kept; past the bound nothing is kept, and a
// "repeat" after that ends the run with an error instead of starting from a line it no longer has.
TEST(StandardInput, ARepeatBeyondWhatIsKeptIsAnError) {
    const struct {
        const char* name;
        std::size_t comments;
        int status;
        const char* errors;
    } cases[] = {
        {"a pass within the bound", 1000, 0, ""},
        {"a pass beyond it", 80000, 1, "kann nicht wiederholt werden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Running render({"--render", "/dev/null", "--passes", "3", "-"}, false);
        std::string script = "tone 1000 1 0 0 80\r\n";
        for (std::size_t i = 0; i < c.comments; ++i)
            script += "rem a comment line of some length\r\n";
        script += "repeat\r\n";
        std::thread writer([&] {
            render.write(script);
            render.closeInput();
        });
        EXPECT_TRUE(render.waitForEnd(60s));
        writer.join();
        EXPECT_EQ(render.status(), c.status) << render.shown;
        if (*c.errors)
            EXPECT_NE(render.shown.find(c.errors), std::string::npos) << render.shown;
        else
            EXPECT_EQ(render.shown, "");
    }
}

// --play of a script that repeats without ever sounding (nothing but comments, or pauses nobody can
// confirm) would run through its lines as fast as it can for ever: it ends with an error instead.
TEST(StandardInput, APlayThatRepeatsWithoutEverSoundingIsAnError) {
    const char* scripts[] = {"rem nothing\r\nrepeat\r\n", "rem nothing\r\npause\r\nrem\r\nrepeat\r\n"};
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        Running play({"--play", "-"}, false);
        play.write(script);
        play.closeInput();
        EXPECT_TRUE(play.waitForEnd(10s)) << "still running after " << play.out.size() << " bytes of lines";
        EXPECT_EQ(play.status(), 1);
        EXPECT_NE(play.shown.find("ohne je zu klingen"), std::string::npos) << play.shown.substr(0, 500);
        EXPECT_LT(play.out.size(), 200u);
    }
}

// The known total of a script whose lengths and passes add up to more than 64 bits can count:
// never a negative or garbled time on the terminal.
TEST(StandardInput, AHugeTotalIsNeverShownGarbled) {
    char name[] = "/tmp/tovin_huge_XXXXXX.tns";
    const int fd = ::mkstemps(name, 4);
    ASSERT_GE(fd, 0);
    const std::string line = "tone 440 2147483647 0 0 80\r\n";
    const std::string script = line + line + line + line + "repeat\r\n";
    ASSERT_EQ(::write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    ::close(fd);
    Running render({"--render", "/dev/null", "--passes", "2147483647", name}, true);
    EXPECT_TRUE(render.readUntil([&] { return render.shown.find("\x1b[K") != std::string::npos; }, 20s));
    render.end(SIGTERM);
    ::unlink(name);
    const std::string first = render.shown.substr(0, render.shown.find("\x1b[K"));
    EXPECT_EQ(first.find('-'), std::string::npos) << first;
    EXPECT_EQ(first, "\r0:00") << "no total beyond what can be shown";
}

} // namespace
} // namespace tovin
