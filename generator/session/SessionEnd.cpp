#include "SessionEnd.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace tovin {

namespace {

// A signal handler may only write to a descriptor; the GUI thread reads the other end.
int g_signalSocket[2] = {-1, -1};

void onTerminate(int signal) {
    // Once is enough: a second signal (while the close asks its question, say) ends the program
    // the usual way.
    ::signal(signal, SIG_DFL);
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_signalSocket[0], &byte, 1);
}

void catchSignal(int signal) {
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

void closeAtSessionEnd(QWidget& window) {
    QPointer<QWidget> target(&window);
    // As with Exit: closing the main window ends the program. A close refused by its handler (which
    // may ask the user) keeps the session from ending.
    const auto onCommitData = [target](QSessionManager& manager) {
        if (!target || !target->isVisible())
            return;
        manager.allowsInteraction();
        if (!target->close())
            manager.cancel();
    };
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &window, onCommitData);

    if (g_signalSocket[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSocket) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [target] {
        char signal = 0;
        if (::read(g_signalSocket[1], &signal, 1) != 1)
            return;
        if (target && target->isVisible()) {
            if (target->close()) {
                // The signal asks the program to end, even if another window is still open.
                QCoreApplication::quit();
            } else {
                catchSignal(signal);
            }
            return;
        }
        // No window to close (it is hidden or gone): end as the signal would have.
        ::raise(signal);
    });
    for (int signal : {SIGTERM, SIGHUP})
        catchSignal(signal);
}

} // namespace tovin
