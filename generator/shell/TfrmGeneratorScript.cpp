// Tone scripts from the main window: running one, and starting the script editor.
#include "GeneratorCore.h"
#include "TfrmGenerator.h"
#include "WindowScriptHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QProcess>

namespace tovin {

namespace {
// The editor's program file, installed beside the generator.
const QString EditorProgram = QStringLiteral("pandrel");
} // namespace

// Made when first needed: a file dialog stores its state in Qt's own settings when it is destroyed,
// and a run that never opened it (a script from the command line) must leave no settings behind.
void TfrmGenerator::makeOpenDialog2() {
    if (OpenDialog2)
        return;
    OpenDialog2 = new QFileDialog(this);
    OpenDialog2->setObjectName(QStringLiteral("OpenDialog2"));
    OpenDialog2->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name need not exist: the player reports a file it cannot open.
    OpenDialog2->setFileMode(QFileDialog::AnyFile);
    OpenDialog2->setNameFilters({QStringLiteral("TNP Script (*.tns)"), QStringLiteral("All Files (*)")});
    OpenDialog2->setDefaultSuffix(QStringLiteral("tns"));
}

void TfrmGenerator::RunScript1Click() {
    guarded([this] {
        m_core->stop();
        makeOpenDialog2();
        if (OpenDialog2->exec() != QDialog::Accepted)
            return;
        const QStringList chosen = OpenDialog2->selectedFiles();
        if (!chosen.isEmpty())
            Runscript(chosen.first());
    });
}

void TfrmGenerator::Runscript(const QString& filename) {
    // The script dialog is created at start-up, right after this window.
    if (m_scriptDialog)
        runScriptInWindow(*this, m_toneFields, *m_core, *m_scriptDialog, filename);
}

void TfrmGenerator::OpenPandrel1Click() {
    startEditor(QCoreApplication::applicationDirPath());
}

void TfrmGenerator::startEditor(const QString& folder) {
    // Started directly, not through a shell, so no character of the folder's name can act as a
    // command. Whether it started is not reported.
    QProcess::startDetached(QDir(folder).filePath(EditorProgram), {});
}

} // namespace tovin
