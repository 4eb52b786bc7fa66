#include "ProgramInfo.h"

#include "Catalogue.h"

#include <cstdlib>
#include <sstream>

namespace tovin {

namespace {
std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}
} // namespace

DisplayEnvironment DisplayEnvironment::fromProcess() {
    return {environmentValue("DISPLAY"), environmentValue("WAYLAND_DISPLAY"),
            environmentValue("QT_QPA_PLATFORM")};
}

bool DisplayEnvironment::canShowWindows() const {
    // Only X and Wayland need a server; a platform set by hand to anything else (offscreen, vnc,
    // a frame buffer) is left to the toolkit. The variable may name several, separated by ";".
    bool needsServer = qpaPlatform.empty();
    std::istringstream platforms(qpaPlatform);
    for (std::string name; std::getline(platforms, name, ';');) {
        name = name.substr(0, name.find(':'));
        if (name == "xcb" || name.rfind("wayland", 0) == 0)
            needsServer = true;
        else if (!name.empty())
            return true;
    }
    return !needsServer || !display.empty() || !waylandDisplay.empty();
}

std::string programUsage() {
    return "Usage: tovinator [FILE]\n"
           "       tovinator --render OUT.wav [OPTIONS] SCRIPT.tns\n"
           "Tone generator: plays sine, square and triangle tones and sweeps through the sound card.\n"
           "\n"
           "  (no FILE)      opens the generator's window\n"
           "  SCRIPT.tns     plays the tone script with only its progress window, then ends\n"
           "  PRESETS.tnp    opens the window with the four memory presets loaded from the file\n"
           "  --render       plays a tone script without a sound card or a display and writes what\n"
           "                 would be heard to a WAV file (tovinator --render --help lists its options)\n"
           "  -h, --help     shows this text\n"
           "  --version      shows the version\n"
           "\n"
           "A FILE whose name does not end in exactly \"tns\" or \"tnp\", or that does not exist, is "
           "ignored.\n";
}

std::string programVersion() {
    return catalogueText(TextId::ProductName).toStdString() + " " +
           catalogueText(TextId::Version).toStdString() + "\n";
}

std::optional<int> answerWithoutWindow(const std::vector<std::string>& args, const DisplayEnvironment& env,
                                       std::ostream& out, std::ostream& err) {
    const std::string first = args.empty() ? std::string() : args.front();
    if (first == "--help" || first == "-h") {
        out << programUsage();
        return 0;
    }
    if (first == "--version") {
        out << programVersion();
        return 0;
    }
    if (!env.canShowWindows()) {
        err << "tovinator: the generator needs a graphical session (neither DISPLAY nor WAYLAND_DISPLAY is "
               "set); "
               "tovinator --render does not.\n";
        return 1;
    }
    return std::nullopt;
}

} // namespace tovin
