// Tovin Generator: the start-up lives in the shell; --render runs the offline renderer instead.
#include "ProgramInfo.h"
#include "Renderer.h"
#include "Startup.h"

#include <QApplication>

#include <iostream>
#include <string_view>

int main(int argc, char* argv[]) {
    // Before any application object: rendering needs no display.
    if (argc > 1 && std::string_view(argv[1]) == "--render")
        return tovin::runRenderCommand(argc, argv);
    // So do --help and --version; and without a display the toolkit would abort.
    if (const auto status =
            tovin::answerWithoutWindow(std::vector<std::string>(argv + 1, argv + argc),
                                       tovin::DisplayEnvironment::fromProcess(), std::cout, std::cerr))
        return *status;

    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    tovin::GeneratorStartup startup(arguments, {});
    return startup.run();
}
