#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tovin {

// What the environment says about a graphical session, read before any application object
// exists (the toolkit aborts when its platform cannot connect).
struct DisplayEnvironment {
    std::string display;        // DISPLAY
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string qpaPlatform;    // QT_QPA_PLATFORM: a platform chosen by hand, e.g. "offscreen"
    static DisplayEnvironment fromProcess();
    bool canShowWindows() const;
};

std::string programUsage();
std::string programVersion();

// Whether a first argument is an option rather than a file: it begins with "-" and is not "-".
bool isOption(const std::string& arg);

// The starts that need no window: --help, -h and --version print and give status 0; any other
// option ("--" aside, which ends the options) prints the usage on `err` and gives status 2; a start
// that needs windows without a graphical session says so in one line and gives status 1.
// Otherwise nothing is printed and nothing is returned: the program goes on.
// `args` without the program name; only the first one counts, as for a file.
std::optional<int> answerWithoutWindow(const std::vector<std::string>& args, const DisplayEnvironment& env,
                                       std::ostream& out, std::ostream& err);

} // namespace tovin
