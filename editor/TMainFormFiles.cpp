// The editor window's file commands: new, open, append, save, and the script named on the command
// line.
#include "TMainForm.h"

#include "EditorDialogs.h"
#include "ScriptFile.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <optional>
#include <string>

namespace tovin::editor {

namespace {

const QString ScriptFilter = QStringLiteral("Tovin Generator Skripte (*.tns)");
const QString ScriptFileName = QStringLiteral("*.tns");

// The bytes the file system uses for the name, as the script file functions take a std::string.
std::string filePath(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

} // namespace

void TMainForm::NewScript1Click() {
    m_doc.newScript();
    syncLines();
    ShowLine(0);
    CommandChange();
    // Must stay last: the store inside CommandChange() could set the flag again if a text does not
    // survive the trip through the controls unchanged.
    m_doc.markUnmodified();
}

// The dialog is made on the first call and kept through the reference to the member, so name and
// save matter only then. The window is its parent and deletes it.
QFileDialog* TMainForm::fileDialog(QFileDialog*& dialog, const char* name, bool save) {
    if (!dialog) {
        dialog = new QFileDialog(this);
        dialog->setObjectName(QString::fromLatin1(name));
        setDialogFrame(dialog);
        dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // Save replaces a file of the chosen name without asking.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog->setNameFilter(ScriptFilter);
        dialog->selectFile(ScriptFileName);
    }
    return dialog;
}

void TMainForm::OpenScript1Click(QAction* sender) {
    QFileDialog* dialog = fileDialog(OpenDialog1, "OpenDialog1", false);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString chosen = dialog->selectedFiles().first();
    // The file is read before anything is removed, so a file that cannot be read costs no lines.
    const std::optional<std::string> content = readOrReport(chosen);
    if (!content)
        return;
    // Open and Append share this handler, and the action's object name tells them apart. Append
    // keeps the existing lines and leaves the script marked as changed by the lines it adds.
    const bool open = sender && sender->objectName() == QStringLiteral("OpenScript1");
    if (open)
        m_doc.removeAllLines();
    loadBytes(*content);
    if (open)
        m_doc.markUnmodified();
}

void TMainForm::LoadScript(const QString& filename) {
    if (const std::optional<std::string> content = readOrReport(filename))
        loadBytes(*content);
}

// An empty result means the user has already seen the error, so callers just stop. An empty file
// still gives a value, an empty string.
std::optional<std::string> TMainForm::readOrReport(const QString& filename) {
    try {
        return readScriptFile(filePath(filename));
    } catch (const ScriptFileError& e) {
        showError(QString::fromStdString(e.what()));
        return std::nullopt;
    }
}

void TMainForm::loadBytes(const std::string& content) {
    // After removeAllLines() this clears the old tabs before reading starts.
    syncLines();
    ScriptEditorDocument::LoadReport report;
    report.message = [this](const std::string& message) {
        // The lines read so far stand behind the message.
        syncLines();
        ShowLine(m_doc.selectedIndex());
        showMessage(QString::fromStdString(message));
    };
    const std::optional<std::string> error = m_doc.load(content, report);
    syncLines();
    // After a conversion error the line added last is still selected, so it is the one shown
    // behind the error box.
    TabControl1Change();
    if (error)
        showError(QString::fromStdString(*error));
}

bool TMainForm::SaveScript1Click() {
    StoreLine(m_doc.selectedIndex());
    QFileDialog* dialog = fileDialog(SaveDialog1, "SaveDialog1", true);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    const std::string name = ScriptEditorDocument::scriptFileName(filePath(dialog->selectedFiles().first()));
    try {
        writeScriptFile(name, m_doc.saveBytes());
    } catch (const ScriptFileError& e) {
        showError(QString::fromStdString(e.what()));
        return false;
    }
    // Reached only when writing threw nothing; a failed save leaves the script marked as changed.
    m_doc.markUnmodified();
    return true;
}

// "my" and "song.tns" become "my song.tns". Arguments are joined by a single blank, so a name with
// two blanks in a row needs quotes.
QString TMainForm::commandLineFileName(const QStringList& arguments) {
    // A path with blanks may come unquoted, split over several arguments.
    return arguments.join(QLatin1Char(' '));
}

void TMainForm::loadCommandLineScript(const QStringList& arguments) {
    const QString name = commandLineFileName(arguments);
    // A missing file or a directory is passed over without a message, and the window keeps its
    // starting line.
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return;
    const std::optional<std::string> content = readOrReport(name);
    if (!content)
        return;
    // As with Open, the lines go only once the file has been read, and the flag is cleared after
    // loading because each added line sets it.
    m_doc.removeAllLines();
    loadBytes(*content);
    m_doc.markUnmodified();
}

} // namespace tovin::editor
