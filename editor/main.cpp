// Pandrel, the tone-script editor: the start-up lives in EditorStartup.
#include "EditorStartup.h"

#include <QApplication>

#include <iostream>

int main(int argc, char* argv[]) {
    // Before any application object: --help, --version and a wrong option need no display.
    if (const auto status = tovin::editor::answerWithoutWindow(
            std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr))
        return *status;
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return tovin::editor::runEditor(app, arguments);
}
