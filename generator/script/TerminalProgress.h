#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tovin {

// How far a render or a play has come, on one line of standard error that is written over, and
// only when standard error is a terminal: a pipe or a log file gets nothing.
class TerminalProgress {
public:
    // `fd`: where to show it; `total`: the script's known length in seconds, if any.
    TerminalProgress(int fd, std::optional<double> total);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    bool shown() const { return m_enabled; }

    // `seconds` done; written at most a few times a second.
    void update(double seconds);
    // Removes the line, so that other output can follow on a clean line (it comes back with the
    // next update).
    void clear();

    // "1:05 / 3:00"; the total is left out when it is not known. Hours only when there are any.
    static std::string text(double seconds, std::optional<double> total);

private:
    // A total beyond what the clock text shows (kLongestClockSeconds: lengths times passes beyond
    // some 32 million years) is shown as unknown, not as that limit.
    static std::optional<double> shownTotal(std::optional<double> total);
    void write(const std::string& bytes);

    int m_fd;
    bool m_enabled;
    std::optional<double> m_total;
    bool m_onScreen = false;
    std::chrono::steady_clock::time_point m_last;
};

} // namespace tovin
