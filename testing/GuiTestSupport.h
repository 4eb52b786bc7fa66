#pragma once

#include "EventLoop.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tovin::testing {

// One application object for the whole test program (gtest_main owns main()). It gets its own
// empty configuration folder first, so that neither the settings nor the file dialogs' history of
// a test reach the user's real configuration, and no test sees what the user stored.
inline void ensureApplication() {
    if (qApp)
        return;
    static QTemporaryDir configHome; // removed when the test program ends
    if (!configHome.isValid())
        qFatal("no temporary configuration folder");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    static int argc = 1;
    static char name[] = "tovin_gui_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Closes every modal dialog as soon as it appears and records its text, so that a test fails
// instead of blocking in the dialog's event loop.
class ModalWatcher {
public:
    ModalWatcher() {
        ensureApplication();
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (m_handler && m_handler(modal))
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                m_texts.push_back(box->text().toStdString());
            else
                m_texts.push_back("<dialog " + modal->objectName().toStdString() + ">");
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(0);
            else
                modal->close();
        });
        m_timer.start();
    }

    // A test that expects a dialog answers it here first; returning true leaves it to the test.
    void setHandler(std::function<bool(QWidget* modal)> handler) { m_handler = std::move(handler); }

    // The texts seen so far; the watcher forgets them.
    std::vector<std::string> take() { return std::exchange(m_texts, {}); }
    const std::vector<std::string>& seen() const { return m_texts; }

private:
    QTimer m_timer;
    std::vector<std::string> m_texts;
    std::function<bool(QWidget*)> m_handler;
};

// Processes events until `done` holds or the time is up; returns whether it holds. The default is a
// bound that only catches a hang: a busy machine with two cores may take its time.
inline bool waitFor(const std::function<bool()>& done, int milliseconds = 10000) {
    return tovin::test::runUntil(done, milliseconds);
}

// Shows a window and waits until it has the keyboard; false if it never gets it.
inline bool showAndActivate(QWidget& window) {
    window.show();
    window.activateWindow();
    return waitFor([&window] { return window.isActiveWindow(); });
}

// The child of `window` named `name` (a failure if there is none).
template <typename T> T* namedChild(const QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace tovin::testing
