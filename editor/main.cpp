// Pandrel, the tone-script editor: the start-up lives in EditorStartup.
#include "EditorStartup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return tovin::editor::runEditor(app, arguments);
}
