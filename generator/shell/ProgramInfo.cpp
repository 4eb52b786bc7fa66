/*
 * Answers the starts that end on the console and tells the caller whether to go on to a window.
 * The caller reads the display variables into a DisplayEnvironment and passes it, with the
 * arguments, to answerWithoutWindow, which looks only at the first argument. A returned number is
 * the exit status; an empty result means that the start goes on. Nothing here keeps state or
 * touches the toolkit's application object.
 */
#include "ProgramInfo.h"

#include "Catalogue.h"

#include <cstdlib>
#include <sstream>

namespace tovin {

namespace {
// getenv returns null for an unset variable, and a std::string must not be built from null. Unset
// and set-but-empty thus look the same to canShowWindows.
std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}
} // namespace

bool isOption(const std::string& arg) {
    return arg.size() > 1 && arg.front() == '-';
}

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
        // Cuts off a platform's arguments: "offscreen:size" becomes "offscreen". Without a colon
        // find returns npos and the whole name stays.
        name = name.substr(0, name.find(':'));
        // rfind from position 0 is a prefix test, so "wayland-egl" counts as well as "wayland".
        // The first name that needs no server settles the answer: "xcb;offscreen" gives true even
        // without a display.
        if (name == "xcb" || name.rfind("wayland", 0) == 0)
            needsServer = true;
        else if (!name.empty())
            return true;
    }
    return !needsServer || !display.empty() || !waylandDisplay.empty();
}

std::string programUsage() {
    return "Aufruf: tovinator [DATEI]\n"
           "        tovinator --play SKRIPT.tns [OPTIONEN]\n"
           "        tovinator --render AUSGABE.wav [OPTIONEN] SKRIPT.tns\n"
           "        tovinator --measure AUSGABE.csv [OPTIONEN]\n"
           "        tovinator --measure-stimulus AUSGABE.wav [OPTIONEN]\n"
           "        tovinator --analyze AUFNAHME.wav AUSGABE.csv [OPTIONEN]\n"
           "Tongenerator: spielt Sinus-, Rechteck- und Dreiecktöne und Sweeps über die Soundkarte.\n"
           "\n"
           "  (ohne DATEI)   öffnet das Fenster des Generators\n"
           "  SKRIPT.tns     spielt das Tonskript nur mit seinem Fortschrittsfenster ab und endet dann\n"
           "  PRESETS.tnp    öffnet das Fenster mit den vier Speichern aus der Datei\n"
           "  --play         spielt ein Tonskript ohne Bildschirm über die Soundkarte ab\n"
           "                 (tovinator --play --help zeigt seine Optionen)\n"
           "  --render       spielt ein Tonskript ohne Soundkarte und Bildschirm ab und schreibt, was zu\n"
           "                 hören wäre, in eine WAV-Datei (tovinator --render --help zeigt seine Optionen)\n"
           "  --measure      misst den Frequenzgang über Soundkarte und Aufnahmegerät mit einem Sweep\n"
           "                 (tovinator --measure --help zeigt seine Optionen)\n"
           "  --measure-stimulus  schreibt den Sweep als WAV-Datei, um ihn anderswo abzuspielen\n"
           "  --analyze      wertet die Aufnahme dieses Sweeps aus\n"
           "  -h, --help     zeigt diesen Text\n"
           "  --version      zeigt die Version\n"
           "  --             beendet die Optionen: eine DATEI, deren Name mit \"-\" beginnt, folgt\n"
           "\n"
           "Eine DATEI, deren Name nicht genau auf \"tns\" oder \"tnp\" endet oder die es nicht gibt, wird "
           "ignoriert.\n";
}

std::string programVersion() {
    return catalogueText(TextId::ProductName).toStdString() + " " +
           catalogueText(TextId::Version).toStdString() + "\n";
}

std::optional<int> answerWithoutWindow(const std::vector<std::string>& args, const DisplayEnvironment& env,
                                       std::ostream& out, std::ostream& err) {
    // Without arguments this is an empty string, which matches no option, so a plain start goes
    // straight to the display check.
    const std::string first = args.empty() ? std::string() : args.front();
    if (first == "--help" || first == "-h") {
        out << programUsage();
        return 0;
    }
    if (first == "--version") {
        out << programVersion();
        return 0;
    }
    // Help and version also begin with "-", so they have to be answered before this catches
    // everything else. A lone "-" passes as a file name, and "--" passes because it only ends the
    // options.
    if (isOption(first) && first != "--") {
        err << "tovinator: Unbekannte Option " << first << "\n" << programUsage();
        return 2;
    }
    // Tested last, so that help, version and a mistyped option get their answer on a machine
    // without a display too.
    if (!env.canShowWindows()) {
        err << "tovinator: Das Fenster des Generators braucht eine grafische Sitzung (weder DISPLAY noch "
               "WAYLAND_DISPLAY ist gesetzt); tovinator --play und tovinator --render nicht.\n";
        return 1;
    }
    return std::nullopt;
}

} // namespace tovin
