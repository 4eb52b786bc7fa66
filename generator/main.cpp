// Tovin Generator: the start-up lives in the shell.
#include "Startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    tovin::GeneratorStartup startup(arguments, {});
    return startup.run();
}
