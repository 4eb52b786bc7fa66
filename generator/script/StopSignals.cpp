#include "StopSignals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace tovin {

namespace {

int g_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_stopSignal = 0; // the first stop signal, for what cannot wait for the loop

// Every wait of a command serves the event loop or the signal pipe, so a stop takes a moment. One
// that is caught where neither runs (a standard output nobody reads) ends the process after this
// time all the same, and a second stop signal ends it at once.
constexpr unsigned kStopGraceSeconds = 3;

extern "C" void endStoppedCommand(int) {
    ::_exit(128 + g_stopSignal);
}

extern "C" void noteStopSignal(int signal) {
    const int saved = errno;
    if (g_stopSignal)
        ::_exit(128 + g_stopSignal);
    g_stopSignal = signal;
    ::alarm(kStopGraceSeconds);
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &number, 1);
    errno = saved;
}

} // namespace

bool catchStopSignals() {
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction grace {};
    grace.sa_handler = endStoppedCommand;
    sigemptyset(&grace.sa_mask);
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0 &&
           ::sigaction(SIGALRM, &grace, nullptr) == 0;
}

int stopSignalPipe() {
    return g_signalPipe[0];
}

int caughtStopSignal() {
    return g_stopSignal;
}

void drainStopSignalPipe() {
    unsigned char number = 0;
    while (::read(g_signalPipe[0], &number, 1) == 1) {
    }
}

} // namespace tovin
