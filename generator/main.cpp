// Tovin Generator: the start-up lives in the shell; --render runs the offline renderer, --play
// the script player and --measure, --measure-stimulus and --analyze a measurement without a window
// instead.
#include "MeasureCommands.h"
#include "MeasureOptions.h"
#include "PlayCommand.h"
#include "ProgramInfo.h"
#include "Renderer.h"
#include "Startup.h"

#include <QApplication>

#include <exception>
#include <iostream>
#include <string_view>

namespace {

int runGenerator(int argc, char* argv[]) {
    // Before any application object: rendering needs no display.
    if (argc > 1 && std::string_view(argv[1]) == "--render")
        return tovin::runRenderCommand(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == "--play")
        return tovin::runPlayCommand(argc, argv, tovin::generatorStreamIdentity());
    if (argc > 1 && tovin::measureCommandNamed(argv[1]))
        return tovin::runMeasureCommand(argc, argv, tovin::generatorStreamIdentity());
    // So do --help and --version; and without a display the toolkit would abort.
    if (const auto status =
            tovin::answerWithoutWindow(std::vector<std::string>(argv + 1, argv + argc),
                                       tovin::DisplayEnvironment::fromProcess(), std::cout, std::cerr))
        return *status;

    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    // "--" ends the options: the file follows it.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("--"))
        arguments.removeFirst();
    tovin::GeneratorStartup startup(arguments, {});
    return startup.run();
}

} // namespace

int main(int argc, char* argv[]) {
    // Whatever was not foreseen ends the program with one line, not an abort.
    try {
        return runGenerator(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "tovinator: Unerwarteter Fehler: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "tovinator: Unerwarteter Fehler\n";
    }
    return 70;
}
