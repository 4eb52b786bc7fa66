#pragma once

#include "GeneratorCore.h"
#include "HelpSystem.h"
#include "OfflineSink.h"
#include "TfrmGenerator.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovin::testing {

// One application object for the whole test program (gtest_main owns main()). It gets its own
// empty configuration folder first, so that neither the settings nor the file dialogs' history
// of a test reach the user's real configuration, and no test sees what the user stored.
inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "shell_test";
    static char* argv[] = {name, nullptr};
    if (qApp)
        return;
    static QTemporaryDir configHome;
    if (!configHome.isValid())
        qFatal("no temporary configuration folder");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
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
            if (!modal)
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

// Processes events until `done` holds or the time is up; returns whether it holds.
inline bool waitFor(const std::function<bool()>& done, int milliseconds = 3000) {
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A configuration folder of the test's own for as long as it lives: the main window reads its
// stored settings when it is created and writes them when it closes, never the user's.
class ConfigHome {
public:
    ConfigHome() : m_saved(qgetenv("XDG_CONFIG_HOME")) {
        EXPECT_TRUE(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    ~ConfigHome() {
        if (m_saved.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_saved);
    }
    QString path() const { return m_dir.path(); }

private:
    QByteArray m_saved;
    QTemporaryDir m_dir;
};

// A main window on an offline sink, with a fixed device list and help pages captured, not opened.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        help::setOpener([this](const QUrl& url) { openedHelp.push_back(url.fileName().toStdString()); });
        window = makeWindow({"Card A", "Card B"});
    }

    void TearDown() override {
        window.reset();
        EXPECT_TRUE(watcher.seen().empty()) << "unexpected dialog: " << watcher.seen().front();
        help::setOpener({});
    }

    // Each device is listed by its description and opened as "test:" and its description.
    std::unique_ptr<TfrmGenerator> makeWindow(const std::vector<std::string>& devices,
                                              QString argument = {}) {
        auto backend = std::make_unique<OfflineSink>([this](const std::uint8_t* data, int size) {
            if (onPlayed)
                onPlayed(data, size);
        });
        sink = backend.get();
        GeneratorSetup setup;
        setup.backend = std::move(backend);
        for (const std::string& description : devices)
            setup.devices.push_back({"test:" + description, description});
        setup.commandLineArgument = std::move(argument);
        return std::make_unique<TfrmGenerator>(std::move(setup));
    }

    void showAndActivate() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(waitFor([this] { return window->isActiveWindow(); }));
    }

    template <typename T> T* child(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    ConfigHome configHome;
    ModalWatcher watcher;
    OfflineSink* sink = nullptr;
    // Called for every buffer the sink plays, while it plays.
    std::function<void(const std::uint8_t* data, int size)> onPlayed;
    std::unique_ptr<TfrmGenerator> window;
    std::vector<std::string> openedHelp;
};

} // namespace tovin::testing
