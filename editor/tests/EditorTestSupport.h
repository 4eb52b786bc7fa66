#pragma once

#include "GuiTestSupport.h"
#include "TMainForm.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovin::editor::testing {

using tovin::testing::ensureApplication;
using tovin::testing::ModalWatcher;
using tovin::testing::namedChild;
using tovin::testing::waitFor;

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

// A fresh editor window per test, a scratch folder, and no unexpected dialog.
class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override { window = std::make_unique<TMainForm>(); }

    void TearDown() override {
        window.reset();
        EXPECT_TRUE(watcher.seen().empty()) << "unexpected dialog: " << watcher.seen().front();
    }

    void showAndActivate() { ASSERT_TRUE(tovin::testing::showAndActivate(*window)); }
    template <typename T> T* child(const char* name) { return namedChild<T>(*window, name); }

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
