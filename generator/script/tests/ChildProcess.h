#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovin::test {

// One run of a program as its own process, with what the tests look at: how it ended, what it
// printed on stderr and its peak memory (the kernel's count for exactly this child).
struct ChildRun {
    bool exited = false;   // ended by exit(), not by a signal or the time limit
    int status = -1;       // exit status when exited
    int signal = 0;        // the signal that ended it, when not exited
    bool timedOut = false; // killed after the time limit
    std::string errors;
    long peakRssKb = 0;
};

struct ChildOptions {
    std::optional<rlim_t> fileSizeLimit;  // RLIMIT_FSIZE in bytes
    std::vector<std::string> environment; // NAME=value, set in the child's environment
    int timeoutSeconds = 120;
    // Called about every 20 ms while the child runs, with its process id: a test signals it there.
    std::function<void(pid_t)> whileRunning;
    // A file as standard input, and one as standard output opened for writing without truncating it
    // (as the shell's `<` and `1<>`); none: /dev/null.
    std::string standardInput;
    std::string standardOutput;
    // A descriptor as standard error instead of the file whose text `errors` collects.
    int standardError = -1;
    bool noCoreFile = false; // a signal whose default action dumps core leaves none
};

inline ChildRun runChild(const std::string& program, const std::vector<std::string>& args,
                         const ChildOptions& options = {}) {
    char errorsTemplate[] = "/tmp/tovin_child_stderr_XXXXXX";
    const int errorsFd = ::mkstemp(errorsTemplate);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // No display (the renderer must not need one); the options' variables replace their namesakes.
    std::vector<std::string> dropped{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
    for (const std::string& e : options.environment)
        dropped.push_back(e.substr(0, e.find('=') + 1));
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool keep = true;
        for (const std::string& name : dropped)
            keep = keep && entry.rfind(name, 0) != 0;
        if (keep)
            environment.push_back(entry);
    }
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Only async-signal-safe calls between fork and exec.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(options.standardError >= 0 ? options.standardError : errorsFd, STDERR_FILENO);
        const int devNull = ::open("/dev/null", O_RDWR);
        const int in =
            options.standardInput.empty() ? devNull : ::open(options.standardInput.c_str(), O_RDONLY);
        const int out =
            options.standardOutput.empty() ? devNull : ::open(options.standardOutput.c_str(), O_WRONLY);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        if (options.noCoreFile) {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
        }
        if (options.fileSizeLimit) {
            const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The program starts with the default action for the signal, as from a shell.
        ::signal(SIGXFSZ, SIG_DFL);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ChildRun run;
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (options.whileRunning)
            options.whileRunning(pid);
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.exited = WIFEXITED(status) && !run.timedOut;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.peakRssKb = usage.ru_maxrss;
    ::close(errorsFd);
    std::ifstream in(errorsTemplate, std::ios::binary);
    run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ::unlink(errorsTemplate);
    return run;
}

} // namespace tovin::test
