/*
 * Shows elapsed time on a single terminal line that is rewritten in place. Whether the descriptor
 * is a terminal is asked once, at construction. If it is not, update() returns early and
 * m_onScreen stays false, so clear() and the destructor write nothing either.
 */
#include "TerminalProgress.h"

#include "ClockText.h"

#include <cerrno>

#include <unistd.h>

namespace tovin {

namespace {

constexpr auto kInterval = std::chrono::milliseconds(200);

} // namespace

TerminalProgress::TerminalProgress(int fd, std::optional<double> total)
    : m_fd(fd), m_enabled(::isatty(fd) == 1), m_total(shownTotal(total)) {}

std::optional<double> TerminalProgress::shownTotal(std::optional<double> total) {
    // The range test is negated as a whole so that a NaN, which fails both comparisons, also
    // counts as unknown.
    if (total && !(*total >= 0.0 && *total <= kLongestClockSeconds))
        return std::nullopt;
    return total;
}

TerminalProgress::~TerminalProgress() {
    clear();
}

std::string TerminalProgress::text(double seconds, std::optional<double> total) {
    std::string shown = clockText(seconds);
    // Callers can pass a raw total here, so it is filtered again.
    total = shownTotal(total);
    if (total)
        shown += " / " + clockText(*total);
    return shown;
}

void TerminalProgress::update(double seconds) {
    if (!m_enabled)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The interval holds only while a line is on screen: the first update, and one right after
    // clear(), are written at once.
    if (m_onScreen && now - m_last < kInterval)
        return;
    m_last = now;
    // Back to the line's start, the text, and the rest of the line erased.
    write("\r" + text(seconds, m_total) + "\x1b[K");
    m_onScreen = true;
}

void TerminalProgress::clear() {
    if (!m_onScreen)
        return;
    write("\r\x1b[K");
    m_onScreen = false;
}

void TerminalProgress::write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a terminal that has gone away takes no progress
        done += static_cast<std::size_t>(n);
    }
}

} // namespace tovin
