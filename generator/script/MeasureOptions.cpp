/*
 * Reads the command line of the three measuring commands into a MeasureOptions and writes their
 * help texts. parseMeasureOptions goes through the arguments once, sorting them into file names
 * and options; takes() says which options a command knows, and each value is checked before it is
 * stored. The first mistake ends the parsing with nullopt and a German text in `error`, which a
 * successful run leaves untouched. Only the text of a path is looked at here, not the file behind
 * it. measureUsage draws on the same choice lists and most of the same limits, so help and parser
 * agree on them.
 */
#include "MeasureOptions.h"

#include "OutputChoices.h"
#include "RenderOptions.h"

#include <algorithm>
#include <array>
#include <functional>

namespace tovin {

namespace {

// Ties the spelling on the command line to its enum value. The allowed values in the error message
// and in measureUsage are written out by hand, so a new entry in the table has to be added there
// as well.
struct SmoothingName {
    const char* value;
    Smoothing smoothing;
};
constexpr std::array<SmoothingName, 3> kSmoothings{
    {{"none", Smoothing::None}, {"1/6", Smoothing::SixthOctave}, {"1/3", Smoothing::ThirdOctave}}};

// A whole number written with digits only, within [low, high].
std::optional<int> wholeNumber(const std::string& text, int low, int high) {
    // Six digits at most keep std::stoi within the range of int, so it cannot throw. Leading zeros
    // count: "007" is 7, while "0000007" is refused. A sign, a blank or a decimal point fails the
    // digit test.
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int value = std::stoi(text);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// The sweep's options go with every command, those for results with any command that yields a
// response, and the devices with --measure alone; `--analyze` with `--device` therefore reports an
// unknown option. A name added here needs its own branch in parseMeasureOptions, or it falls
// through to the last one and its value lands in distortionPath.
bool takes(MeasureCommand command, const std::string& option) {
    static const std::vector<std::string> sweep{"--bandwidth", "--resolution", "--level", "--seconds"};
    static const std::vector<std::string> results{"--plot", "--smoothing", "--reference", "--distortion"};
    static const std::vector<std::string> devices{"--device", "--capture"};
    const auto in = [&option](const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), option) != list.end();
    };
    return in(sweep) || (command != MeasureCommand::Stimulus && in(results)) ||
           (command == MeasureCommand::Measure && in(devices));
}

} // namespace

// Compares the whole argument, so "--measure=x" names no command. What nullopt means is left to
// the caller.
std::optional<MeasureCommand> measureCommandNamed(const std::string& arg) {
    if (arg == "--measure")
        return MeasureCommand::Measure;
    if (arg == "--measure-stimulus")
        return MeasureCommand::Stimulus;
    if (arg == "--analyze")
        return MeasureCommand::Analyze;
    return std::nullopt;
}

std::optional<MeasureOptions> parseMeasureOptions(MeasureCommand command,
                                                  const std::vector<std::string>& args, std::string& error) {
    MeasureOptions options;
    options.command = command;
    // The sample rate is twice the bandwidth. bandwidthGiven stays false for this default, which
    // lets an analysis use the recording's own rate instead.
    options.sweep.sampleRate = 2 * std::stoi(MeasureOptions::kDefaultBandwidth);
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // Anything without two leading dashes is a file name, "-" and "-x" included. File names
        // and options may be mixed in any order.
        if (optionsEnded || arg.rfind("--", 0) != 0) {
            files.push_back(arg);
            continue;
        }
        // A bare "--" makes everything after it a file name, so a file called "--a.csv" can be
        // given too.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name value" or "--name=value".
        std::optional<std::string> value;
        // Splits at the first '=' only: "--plot=a=b.png" becomes "--plot" with the value
        // "a=b.png".
        if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        }
        // Asked once the "=value" part is cut off, so both spellings are looked up under the same
        // name.
        if (!takes(command, arg)) {
            error = "Unbekannte Option " + arg;
            return std::nullopt;
        }
        // Takes the next argument whatever it looks like: "--plot --level" sets the picture's path
        // to "--level". "--plot=" already has a value, an empty one, and so leaves the next
        // argument alone.
        if (!value && i + 1 < args.size())
            value = args[++i];
        if (!value) {
            error = "Die Option " + arg + " braucht einen Wert";
            return std::nullopt;
        }
        // Sets `error` and hands back nullopt, so a branch can reject its value in one return.
        // With nothing in `allowed` the message ends after the option's name.
        const auto bad = [&](const std::string& allowed) {
            error = "Ungültiger Wert '" + *value + "' für " + arg +
                    (allowed.empty() ? "" : ": erlaubt sind " + allowed);
            return std::nullopt;
        };
        if (arg == "--bandwidth") {
            // Only the exact text of a list entry passes, so std::stod below never sees anything
            // that is not a number. "22050" gives a rate of 44100, "5512.5" gives 11025.
            const auto& choices = bandwidthList().values;
            if (std::find(choices.begin(), choices.end(), *value) == choices.end())
                return bad(bandwidthList().valuesJoined());
            // "5512.5" is the only one with a half: twice it is a whole rate all the same.
            options.sweep.sampleRate = static_cast<int>(2 * std::stod(*value));
            options.bandwidthGiven = true;
        } else if (arg == "--resolution") {
            // The position in the list, not the number of bits, is what resolutionEncoding()
            // expects; a negative index means that the value is not in the list.
            const int index = resolutionList().indexOfValue(*value);
            if (index < 0)
                return bad(resolutionList().valuesJoined());
            options.sweep.encoding = resolutionEncoding(index);
        } else if (arg == "--level") {
            const auto level = wholeNumber(*value, 0, 100);
            if (!level)
                return bad("ganze Zahlen von 0 bis 100");
            options.sweep.level = *level;
        } else if (arg == "--seconds") {
            // Both limits are allowed values themselves, here as for --level.
            const auto seconds = wholeNumber(*value, SweepSettings::kMinSeconds, SweepSettings::kMaxSeconds);
            if (!seconds)
                return bad("ganze Sekunden von " + std::to_string(SweepSettings::kMinSeconds) + " bis " +
                           std::to_string(SweepSettings::kMaxSeconds));
            options.sweep.seconds = *seconds;
        } else if (arg == "--smoothing") {
            const auto it = std::find_if(kSmoothings.begin(), kSmoothings.end(),
                                         [&](const SmoothingName& s) { return *value == s.value; });
            if (it == kSmoothings.end())
                return bad("none, 1/6 und 1/3");
            options.smoothing = it->smoothing;
        } else {
            // An empty path stands for "not given" wherever these fields are used later, so an
            // empty value is refused instead of silently switching the option off.
            if (value->empty())
                return bad("");
            // The options that take free text differ only in the field they fill. --distortion is
            // the one left over, so it needs no test of its own. An option given twice keeps its
            // last value.
            std::string& target = arg == "--device"      ? options.device
                                  : arg == "--capture"   ? options.capture
                                  : arg == "--plot"      ? options.plotPath
                                  : arg == "--reference" ? options.referencePath
                                                         : options.distortionPath;
            target = *value;
        }
    }
    // An analysis needs the recording and the output, the other commands just the output.
    const std::size_t wanted = command == MeasureCommand::Analyze ? 2 : 1;
    if (files.size() != wanted) {
        // With --analyze a single name is taken as the recording, so the message then asks for the
        // output file only.
        error = files.size() > wanted ? "Zu viele Dateinamen"
                : command == MeasureCommand::Analyze
                    ? (files.empty() ? "Aufnahme und Ausgabedatei fehlen" : "Die Ausgabedatei fehlt")
                    : "Die Ausgabedatei fehlt";
        return std::nullopt;
    }
    if (command == MeasureCommand::Analyze) {
        // The order on the command line decides: recording first, output second.
        options.recordingPath = files[0];
        options.outputPath = files[1];
    } else {
        options.outputPath = files[0];
    }
    return options;
}

// Puts the text together from a head for the command, the sweep's options that all commands share,
// and the blocks that only some of them accept.
std::string measureUsage(MeasureCommand command) {
    std::string text;
    switch (command) {
    case MeasureCommand::Measure:
        text = "Aufruf: tovinator --measure AUSGABE.csv [OPTIONEN]\n"
               "Misst den Frequenzgang eines Lautsprechers, eines Raums oder einer Soundkarte: spielt einen "
               "Sweep über\n"
               "die Soundkarte (ALSA), nimmt ihn zugleich mit dem Aufnahmegerät auf und schreibt den "
               "Frequenzgang "
               "als CSV.\n"
               "Die Latenz, H2 und H3 bei 1 kHz und der Rauschpegel erscheinen auf der Standardausgabe.\n";
        break;
    case MeasureCommand::Stimulus:
        text =
            "Aufruf: tovinator --measure-stimulus AUSGABE.wav [OPTIONEN]\n"
            "Schreibt den Sweep einer Messung (mit Stille davor und danach) als WAV-Datei, um ihn anderswo "
            "abzuspielen;\n"
            "tovinator --analyze wertet die Aufnahme mit denselben Optionen aus.\n";
        break;
    case MeasureCommand::Analyze:
        text =
            "Aufruf: tovinator --analyze AUFNAHME.wav AUSGABE.csv [OPTIONEN]\n"
            "Wertet die Aufnahme eines mit --measure-stimulus geschriebenen Sweeps aus (16 oder 24 bit oder "
            "Gleitkomma,\n"
            "mit beliebiger Verzögerung; vom ersten Kanal) und schreibt den Frequenzgang als CSV. Die "
            "Optionen "
            "des\n"
            "Sweeps müssen dieselben sein wie beim Schreiben; ohne --bandwidth gilt die Abtastrate der "
            "Aufnahme.\n";
        break;
    }
    text += "Optionen:\n";
    // Taken from the list the parser searches, so a new bandwidth shows up in the help by itself.
    text += choiceLine("--bandwidth", bandwidthList(), "Bandbreite in Hz, Abtastrate doppelt so hoch",
                       MeasureOptions::kDefaultBandwidth);
    text += choiceLine("--resolution", resolutionList(), "Bit je Abtastwert");
    // The range 0 to 100 is typed in here and again in the parser, so both places must change
    // together; only the default comes from SweepSettings.
    text += "  --level L                                   Pegel des Sweeps, 0 bis 100, 100 ist "
            "Vollaussteuerung, "
            "je Schritt\n"
            "                                              1 dB (" +
            std::to_string(SweepSettings::kDefaultLevel) + ")\n";
    // Built from the constants that the parser checks against, so the range shown is the range
    // accepted.
    text += "  --seconds N                                 Länge des Sweeps in ganzen Sekunden, " +
            std::to_string(SweepSettings::kMinSeconds) + " bis " +
            std::to_string(SweepSettings::kMaxSeconds) + " (" +
            std::to_string(SweepSettings::kDefaultSeconds) + ")\n";
    // This condition and the next one repeat the rules of takes(). An option moved to another
    // command has to be moved in both places, or the help offers something the parser rejects.
    if (command == MeasureCommand::Measure)
        text +=
            "  --device NAME                               ALSA-Gerät der Wiedergabe, wie die Geräteliste es "
            "zeigt (default)\n"
            "  --capture NAME                              ALSA-Gerät der Aufnahme (default)\n";
    if (command != MeasureCommand::Stimulus)
        text +=
            "  --plot BILD.png                             zeichnet Frequenzgang und Impulsantwort als Bild\n"
            "  --smoothing none|1/6|1/3                    Glättung im Bild, in Oktaven (1/6)\n"
            "  --reference REF.csv                         teilt eine Referenz heraus (Schleife der "
            "Soundkarte,\n"
            "                                              Kalibrierung des Mikrofons)\n"
            "  --distortion KLIRR.csv                      schreibt H2 bis H5 über der Frequenz als CSV\n";
    return text;
}

} // namespace tovin
