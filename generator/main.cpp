// Tovin Generator: the start-up lives in the shell; --render runs the offline renderer instead.
#include "Renderer.h"
#include "Startup.h"

#include <QApplication>

#include <string_view>

int main(int argc, char* argv[]) {
    // Before any application object: rendering needs no display.
    if (argc > 1 && std::string_view(argv[1]) == "--render")
        return tovin::runRenderCommand(argc, argv);

    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    tovin::GeneratorStartup startup(arguments, {});
    return startup.run();
}
