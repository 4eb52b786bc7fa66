#pragma once

#include "TMainForm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovin::editor::testing {

// One application object for the whole test program, on its own configuration folder: the file
// dialogs keep their history in Qt's settings, and nothing under the user's home may change.
inline void ensureApplication() {
    if (qApp)
        return;
    // Removed when the test program ends.
    static QTemporaryDir config(QDir::tempPath() + QStringLiteral("/pandrel-test-config-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    static int argc = 1;
    static char name[] = "pandrel_test";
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

// Chooses `file` in a file dialog that is open, as a user types it into the name field. (The
// dialog's own selectFile leaves the field alone while it has the focus.)
inline void chooseFile(QFileDialog* dialog, const QString& file) {
    const QFileInfo info(file);
    dialog->setDirectory(info.absolutePath());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name)
        name->setText(info.fileName());
    else
        dialog->selectFile(file);
}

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

// A fresh editor window per test, a scratch folder, and no unexpected dialog.
class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override { window = std::make_unique<TMainForm>(); }

    void TearDown() override {
        window.reset();
        EXPECT_TRUE(watcher.seen().empty()) << "unexpected dialog: " << watcher.seen().front();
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

    QString path(const QString& name) const { return folder.filePath(name); }

    std::string writeFile(const QString& name, const std::string& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path(name).toStdString();
    }

    std::string readFile(const QString& name) const {
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll().toStdString();
    }

    ModalWatcher watcher;
    QTemporaryDir folder;
    std::unique_ptr<TMainForm> window;
};

} // namespace tovin::editor::testing
