#pragma once

#include <QStringList>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

class QApplication;

namespace tovin::editor {

// The command line's usage text and the version line.
std::string editorUsage();
std::string editorVersion();

// The starts that need no window, looked at before any application object exists: --help, -h
// and --version print on `out` and give status 0; any other option (an argument first that begins
// with "-", "--" aside) prints the usage on `err` and gives status 2. Otherwise nothing is printed
// and nothing is returned. `args` without the program name.
std::optional<int> answerWithoutWindow(const std::vector<std::string>& args, std::ostream& out,
                                       std::ostream& err);

// The arguments that name the script: a first "--", which ends the options, is left out.
QStringList scriptArguments(QStringList arguments);

// Program start: the application title, the window, a script named by the arguments (without the
// program name), then the message loop until the window closes.
int runEditor(QApplication& app, const QStringList& arguments);

} // namespace tovin::editor
