#pragma once

// A window manager (openbox) on a private X server, for what only a window manager decides: which
// window is in front of which, which has the keyboard, where a window is placed. And the user's
// keys and mouse wheel sent through the X server (xdotool, the XTEST extension), so that they
// arrive as a user's do: at the window that has the keyboard, through the toolkit's modal rules.
#include "XServer.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" char** environ;

namespace tovin::testing {

// Starts `arguments` (the program first) with DISPLAY set to `display`; everything the child
// needs is prepared before the fork, as a threaded parent requires.
// With `quiet`, its output goes nowhere.
inline pid_t spawnOnDisplay(const std::string& display, std::vector<std::string> arguments,
                            bool quiet = false) {
    std::vector<std::string> environment{"DISPLAY=" + display};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0)
            environment.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

class WindowManager {
public:
    // Starts openbox on `display` and waits (at most 10 s) until it manages the screen.
    explicit WindowManager(const std::string& display) : m_observer(display) {
        m_pid = spawnOnDisplay(display, {"openbox", "--sm-disable"}, true);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until && !managing()) {
            int status = 0;
            if (m_pid <= 0 || waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_running = managing();
    }
    ~WindowManager() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const { return m_running; }

private:
    // A window manager that follows the desktop conventions names its check window on the root.
    bool managing() {
        return m_observer.connected() &&
               !m_observer.cardinals(rootOf(m_observer), "_NET_SUPPORTING_WM_CHECK").empty();
    }

    static xcb_window_t rootOf(XObserver& observer) {
        return xcb_setup_roots_iterator(xcb_get_setup(observer.connection())).data->root;
    }

    XObserver m_observer;
    pid_t m_pid = -1;
    bool m_running = false;

    friend std::vector<xcb_window_t> stackingOrder(XObserver& observer);
};

// The managed windows from the bottom to the top, as the window manager stacks them.
inline std::vector<xcb_window_t> stackingOrder(XObserver& observer) {
    const std::vector<std::uint32_t> ids =
        observer.cardinals(WindowManager::rootOf(observer), "_NET_CLIENT_LIST_STACKING", 1024);
    return {ids.begin(), ids.end()};
}

// Whether `upper` lies above `lower` in the window manager's stacking.
inline bool above(XObserver& observer, xcb_window_t upper, xcb_window_t lower) {
    const std::vector<xcb_window_t> order = stackingOrder(observer);
    const auto u = std::find(order.begin(), order.end(), upper);
    const auto l = std::find(order.begin(), order.end(), lower);
    return u != order.end() && l != order.end() && u > l;
}

// Runs xdotool on `display` with `arguments` ("key", "F1"; "click", "5"): what a user's keyboard
// and mouse would send. Returns whether it ran.
inline bool userInput(const std::string& display, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t pid = spawnOnDisplay(display, std::move(command));
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace tovin::testing
