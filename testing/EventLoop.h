#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace tovin::test {

// One application object for the whole test program: the output posts its notifications to it.
inline QCoreApplication& app() {
    // A window test that borrows these helpers has made its own, graphical one.
    if (QCoreApplication* existing = QCoreApplication::instance())
        return *existing;
    static int argc = 1;
    static char name[] = "tovin_output_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Runs the event loop until `done` holds or `timeoutMs` has passed; returns whether it holds.
// `done` is asked again after every pass over the events that were due, so a test sees the state it
// waits for as it comes about, however many events a fast machine would run in a given time; only
// a loop with nothing to do sleeps between passes.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    app();
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
        if (!events || !events->processEvents(QEventLoop::AllEvents))
            QThread::msleep(1);
    }
    return true;
}

// Runs whatever is queued right now (and what that queues in turn), without waiting.
inline void drainEvents() {
    app();
    for (int i = 0; i < 1000; ++i)
        QCoreApplication::processEvents();
}

} // namespace tovin::test
