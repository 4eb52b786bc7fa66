/*
 * Turns the command lines of --render and --play into their option structs and builds the German
 * usage texts for both. Each parse function hands its arguments to the shared parseLine, together
 * with the settings to start from and a callback for the command's own options, then checks the
 * number of file names and fills in its own defaults. A refused command line comes back as an
 * empty optional with the reason in `error`. The usage texts share one block for the output
 * options, so a change to what parseLine accepts usually needs a change there too.
 */
#include "RenderOptions.h"

#include "NumberReaders.h"

#include <algorithm>
#include <array>
#include <limits>

namespace tovin {

namespace {

// Compares text, not numbers: another spelling of a listed number is no match.
bool oneOf(const std::string& value, const std::vector<std::string>& choices) {
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

// The options --render and --play share.
std::string outputOptionsText() {
    // choiceLine takes values and default from the list, so those lines follow a change to it. The
    // other lines are plain text, padded by hand to the column choiceLine uses, and their ranges
    // and defaults have to be kept in step with the checks in parseLine.
    return choiceLine("--bandwidth", bandwidthList(), "Bandbreite in Hz, Abtastrate doppelt so hoch") +
           choiceLine("--resolution", resolutionList(), "Bit je Abtastwert") +
           choiceLine("--buffers", bufferCountList(), "Anzahl der Ausgabepuffer") +
           choiceLine("--buffer-size", bufferSizeList(), "Bytes je Puffer") +
           "                                              (über 8 bit in 16-bit-Abtastwerten gezählt: ein\n"
           "                                              Puffer dauert bei jeder Auflösung gleich lang)\n" +
           choiceLine("--wave", waveList(), "Wellenform") +
           "  --positive-offset                           hebt das Signal um die halbe Vollaussteuerung an\n"
           "  --ramp MS                                   knackfreie Flanken: Kosinus-Rampen von 1 bis 50 "
           "ms\n"
           "  --exact-length                              ein Ton von N s dauert genau N x Abtastrate "
           "Abtastwerte\n"
           "  --band-limited                              Rechteck, Dreieck und Sägezahn ohne Aliasing\n"
           "  --dither                                    Dreiecks-Dither (TPDF, +-1 Stufe) vor dem Runden "
           "auf\n"
           "                                              8 oder 16 bit (ab 24 bit ohne Wirkung)\n"
           "  --seed N                                    Startwert des Zufalls (Rauschen, Dither), 0 bis\n"
           "                                              18446744073709551615 (1): derselbe Wert, dasselbe\n"
           "                                              Rauschen\n"
           "  --stereo                                    zwei Kanäle (links, rechts) statt einem;\n"
           "                                              --buffer-size zählt dann je Kanal\n"
           "  --route both|left|right                     welches Ohr den Ton hört (both); schaltet --stereo "
           "ein\n"
           "  --invert-right                              rechter Kanal mit umgekehrter Polarität; schaltet\n"
           "                                              --stereo ein\n"
           "  --beat HZ                                   rechtes Ohr um HZ höher (-100 bis 100, in "
           "Schritten\n"
           "                                              von 0.01); schaltet --stereo ein\n"
           "  --gapless                                   Skriptzeilen lückenlos hintereinander, Pausen "
           "exakt\n"
           "                                              (eine WAV-Datei ist es immer)\n"
           "  --notes                                     Notennamen in den Frequenzfeldern des Skripts "
           "(A4, c#5,\n"
           "                                              Bb3) als ihre Frequenz spielen\n"
           "  --a4 HZ                                     Kammerton A4 für --notes, 415 bis 466 Hz (440)\n";
}

// One command's arguments: the file names in order and the options applied to `settings`.
// `extra` takes a command's own options: it returns true when it knew the option; a value it
// takes comes through `nextValue`.
struct ParsedLine {
    // parseLine takes any number of names; the caller checks it: two for a render, one for a play.
    std::vector<std::string> files;
    HeadlessSettings settings;
    // Empty when --passes was not given, because the default differs: one pass for a render, no
    // limit for a play.
    std::optional<int> passes;
};

using ExtraOption =
    std::function<bool(const std::string& option,
                       const std::function<std::optional<std::string>()>& nextValue, std::string& error)>;

// Options and file names may come in any order; "--" ends the options, so that file names that
// begin with "--" can follow. A lone "-" is a file name (standard input or output).
std::optional<ParsedLine> parseLine(const std::vector<std::string>& args, HeadlessSettings settings,
                                    const ExtraOption& extra, std::string& error) {
    // Options are applied from left to right on top of the settings passed in, so of two values
    // for one option the last one counts: "--ramp 5 --ramp 10" gives 10. The switches can only
    // turn something on; one that is already on in the settings passed in stays on. `error` has to
    // be empty on entry, since the branch for `extra` takes any text in it as a failure.
    ParsedLine parsed;
    parsed.settings = std::move(settings);
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // Only a leading "--" makes an option, so an argument with a single dash, such as "-x", is
        // a file name.
        if (optionsEnded || arg.rfind("--", 0) != 0) {
            parsed.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // The switches are compared with the whole argument, before any "=value" is split off.
        // "--dither=1" therefore matches none of them and ends as an unknown option.
        if (arg == "--positive-offset") {
            parsed.settings.positiveOffset = true;
            continue;
        }
        // Every per-ear option switches the two channels on: none of them means anything in mono.
        if (arg == "--stereo" || arg == "--invert-right") {
            parsed.settings.stereo.on = true;
            // The old value is kept with an or, so that a later "--stereo" does not undo an
            // earlier "--invert-right" or one that came with the starting settings.
            parsed.settings.stereo.invertRight =
                parsed.settings.stereo.invertRight || arg == "--invert-right";
            continue;
        }
        if (arg == "--gapless") {
            parsed.settings.gaplessScripts = true;
            continue;
        }
        if (arg == "--dither") {
            parsed.settings.signal.dither = true;
            continue;
        }
        if (arg == "--notes") {
            parsed.settings.noteNames = true;
            continue;
        }
        if (arg == "--exact-length" || arg == "--band-limited") {
            (arg == "--exact-length" ? parsed.settings.signal.exactLength
                                     : parsed.settings.signal.bandLimited) = true;
            continue;
        }
        // "--name value" or "--name=value".
        std::optional<std::string> inlineValue;
        // Only the first "=" splits, so a value may contain more of them: "--device=hw:CARD=0"
        // gives the value "hw:CARD=0". The value is copied before `arg` is cut down to the bare
        // name, which the comparisons and messages below use. "--name=" gives an empty value,
        // which is not the same as a missing one.
        const std::size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        bool valueMissing = false;
        // Without an inline value this takes the next argument, whatever it looks like, and moves
        // `i` past it. That lets "--beat -5" work, but "--ramp --stereo" makes "--stereo" the
        // value of --ramp, which is then refused. It should be called only once the option is
        // known to take a value, and only once per option, or it swallows an argument that belongs
        // to something else.
        const auto nextValue = [&]() -> std::optional<std::string> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 < args.size())
                return args[++i];
            valueMissing = true;
            return std::nullopt;
        };
        // The command's own options are asked first, and an empty `extra` is allowed. It returns
        // true even when its value is missing; `valueMissing` then supplies the message here, so
        // the callbacks need not word it themselves.
        if (extra && extra(arg, nextValue, error)) {
            if (valueMissing)
                error = "Die Option " + arg + " braucht einen Wert";
            if (!error.empty())
                return std::nullopt;
            continue;
        }
        // Options with a value that both commands take. This list and the chain of branches below
        // must name the same options: a branch whose name is not listed is never reached, and a
        // listed name without a branch would have its value read and dropped.
        static const std::array<const char*, 11> known{
            "--bandwidth", "--resolution", "--buffers", "--buffer-size", "--wave", "--passes",
            "--ramp",      "--route",      "--beat",    "--a4",          "--seed"};
        if (std::find(known.begin(), known.end(), arg) == known.end()) {
            error = "Unbekannte Option " + arg;
            return std::nullopt;
        }
        const std::optional<std::string> given = nextValue();
        if (!given) {
            error = "Die Option " + arg + " braucht einen Wert";
            return std::nullopt;
        }
        const std::string& value = *given;
        // Returns std::nullopt itself, which lets a branch set the message and leave parseLine in
        // one statement.
        const auto bad = [&] {
            error = "Ungültiger Wert '" + value + "' für " + arg;
            return std::nullopt;
        };
        if (arg == "--bandwidth") {
            if (!oneOf(value, bandwidthChoices()))
                return bad();
            parsed.settings.bandwidth = value;
        } else if (arg == "--resolution") {
            // Resolution and wave form are kept as an index into their list, unlike bandwidth and
            // buffers, which keep the text. A negative index means that the value is not in the
            // list.
            const int index = resolutionList().indexOfValue(value);
            if (index < 0)
                return bad();
            parsed.settings.soundQualityIndex = index;
        } else if (arg == "--buffers") {
            if (!oneOf(value, bufferCountChoices()))
                return bad();
            parsed.settings.buffers = value;
        } else if (arg == "--buffer-size") {
            if (!oneOf(value, bufferSizeChoices()))
                return bad();
            parsed.settings.bufferSize = value;
        } else if (arg == "--wave") {
            const int index = waveList().indexOfValue(value);
            if (index < 0)
                return bad();
            parsed.settings.waveForm = index;
        } else if (arg == "--passes") {
            // Digits only: no blanks or sign before them.
            if (value.empty() || value.front() < '0' || value.front() > '9')
                return bad();
            int passes = 0;
            try {
                passes = StrToIntStrict(value);
            } catch (const ConversionError&) {
                return bad();
            }
            // 0 is refused because PlayOptions uses it for repeating without end, which is asked
            // for by leaving --passes out.
            if (passes < 1)
                return bad();
            parsed.passes = passes;
        } else if (arg == "--ramp") {
            // 0 stands for anything that cannot be read, including a sign or blank in front. It
            // lies below the shortest ramp, so the range check below reports all of these cases
            // with one message.
            int ms = 0;
            try {
                ms = value.empty() || value.front() < '0' || value.front() > '9' ? 0 : StrToIntStrict(value);
            } catch (const ConversionError&) {
                ms = 0;
            }
            if (ms < SignalOptions::kMinRampMs || ms > SignalOptions::kMaxRampMs) {
                error = "Ungültiger Wert '" + value + "' für --ramp: erlaubt sind ganze Millisekunden von " +
                        std::to_string(SignalOptions::kMinRampMs) + " bis " +
                        std::to_string(SignalOptions::kMaxRampMs);
                return std::nullopt;
            }
            parsed.settings.signal.rampMs = ms;
        } else if (arg == "--seed") {
            // Digits only, as many as a 64-bit number holds.
            const bool digits = !value.empty() && value.size() <= 20 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            // Each digit is tested before it is added, because the multiplication would wrap
            // around silently. With 1844674407370955161 read so far, a last digit 5 still fits, as
            // (max - 5) / 10 is that same number; for a 6 the limit is one lower and the value is
            // refused. Twenty digits are the length of the largest value, and leading zeros count
            // towards them.
            std::uint64_t seed = 0;
            bool fits = digits;
            for (std::size_t k = 0; fits && k < value.size(); ++k) {
                const auto d = static_cast<std::uint64_t>(value[k] - '0');
                fits = seed <= (std::numeric_limits<std::uint64_t>::max() - d) / 10;
                seed = seed * 10 + d;
            }
            if (!fits) {
                error = "Ungültiger Wert '" + value + "' für --seed: erlaubt sind ganze Zahlen von 0 bis " +
                        std::to_string(std::numeric_limits<std::uint64_t>::max());
                return std::nullopt;
            }
            parsed.settings.signal.seed = seed;
        } else if (arg == "--route") {
            const std::optional<StereoRoute> route = routeFromName(value);
            if (!route) {
                error = "Ungültiger Wert '" + value + "' für --route: erlaubt sind both, left und right";
                return std::nullopt;
            }
            // Naming an ear needs two channels, so the route turns stereo on by itself, even for
            // "both".
            parsed.settings.stereo.on = true;
            parsed.settings.stereo.route = *route;
        } else if (arg == "--a4") {
            // Unreadable text becomes 0, which ConcertPitch::allowed refuses like any other pitch
            // out of range. The message states the limits as fixed text, so it has to change along
            // with that range.
            float hz = 0.0f;
            try {
                hz = IntlStrToFloat(value);
            } catch (const ConversionError&) {
                hz = 0.0f;
            }
            if (!ConcertPitch::allowed(hz)) {
                error = "Ungültiger Wert '" + value + "' für --a4: erlaubt sind 415 bis 466 Hz";
                return std::nullopt;
            }
            parsed.settings.concertPitch = hz;
        } else if (arg == "--beat") {
            const std::optional<int> beat = beatFromText(value);
            if (!beat) {
                error = "Ungültiger Wert '" + value +
                        "' für --beat: erlaubt sind -100 bis 100 Hz in Schritten von 0.01";
                return std::nullopt;
            }
            // Reached for any accepted beat, so "--beat 0" switches to two channels as well.
            parsed.settings.stereo.on = true;
            parsed.settings.stereo.beatCentiHz = *beat;
        }
    }
    return parsed;
}

} // namespace

// An empty `defaultValue` shows the list's own default; a command that starts from another value
// passes that instead.
std::string choiceLine(const char* option, const OutputChoiceList& list, const char* text,
                       const std::string& defaultValue) {
    // A list too long for the first column puts its text on the next line.
    constexpr std::size_t kColumn = 46;
    std::string line = std::string("  ") + option + " " + list.valuesJoined();
    // At least two blanks separate the columns: a line of 44 characters is padded to 46 and keeps
    // its text beside it, one of 45 moves the text to the next line.
    if (line.size() + 2 > kColumn)
        line += "\n" + std::string(kColumn, ' ');
    else
        line.resize(kColumn, ' ');
    return line + text + " (" + (defaultValue.empty() ? list.defaultValue() : defaultValue) + ")\n";
}

// --passes is described by each command rather than in the shared block, because leaving it out
// means one pass here and playing until stopped in playUsage.
std::string renderUsage() {
    return std::string("Aufruf: tovinator --render AUSGABE.wav [OPTIONEN] SKRIPT.tns\n"
                       "Spielt ein Tonskript ohne Soundkarte ab und schreibt, was zu hören wäre, in eine "
                       "WAV-Datei.\n"
                       "\"-\" als AUSGABE.wav schreibt auf die Standardausgabe, \"-\" als SKRIPT.tns liest "
                       "das Skript von der Standardeingabe.\n"
                       "Optionen:\n") +
           outputOptionsText() +
           "  --passes N                                  Durchläufe eines Skripts, das mit \"repeat\" "
           "endet (1)\n"
           "  --spectrogram BILD.png                      zeichnet die WAV-Datei auch als Spektrogramm\n"
           "                                              (\"-\": auf die Standardausgabe)\n";
}

std::string playUsage() {
    return std::string(
               "Aufruf: tovinator --play SKRIPT.tns [OPTIONEN]\n"
               "Spielt ein Tonskript ohne Fenster über die Soundkarte (ALSA) ab und zeigt jede Zeile, "
               "wenn sie beginnt.\n"
               "\"-\" als SKRIPT.tns liest das Skript von der Standardeingabe. Strg+C beendet das "
               "Abspielen sofort.\n"
               "Optionen:\n") +
           outputOptionsText() +
           "  --passes N                                  Durchläufe eines Skripts, das mit \"repeat\" "
           "endet\n"
           "                                              (ohne: bis zum Abbruch)\n"
           "  --device NAME                               ALSA-Gerät, wie die Geräteliste es zeigt "
           "(default)\n"
           "  --use-settings                              die gespeicherten Ausgabeeinstellungen des "
           "Generators\n"
           "                                              verwenden; angegebene Optionen haben Vorrang\n"
           "  --levels                                    zu jeder Ton- und Sweepzeile den Pegel in dBFS "
           "zeigen\n"
           "                                              (mit --use-settings auch kalibriert)\n";
}

// A render starts from default settings and does not look at the stored ones, so its result
// depends on the command line and the script alone.
std::optional<RenderOptions> parseRenderOptions(const std::vector<std::string>& args, std::string& error) {
    std::optional<std::string> spectrogram;
    const ExtraOption extra = [&](const std::string& option, const auto& nextValue, std::string& problem) {
        if (option != "--spectrogram")
            return false;
        if (const std::optional<std::string> value = nextValue()) {
            // An empty path has to be refused here, because an empty spectrogramPath in the result
            // means that no picture was asked for.
            if (value->empty())
                problem = "Ungültiger Wert '' für --spectrogram";
            spectrogram = *value;
        }
        return true;
    };
    const std::optional<ParsedLine> parsed = parseLine(args, HeadlessSettings{}, extra, error);
    if (!parsed)
        return std::nullopt;
    // The order of the names decides their roles, output first and script second; options may
    // stand between them, as in "out.wav --ramp 5 in.tns".
    if (parsed->files.size() != 2) {
        error = parsed->files.size() < 2 ? "Ausgabedatei oder Skript fehlt" : "Zu viele Dateinamen";
        return std::nullopt;
    }
    RenderOptions options;
    options.outputPath = parsed->files[0];
    options.scriptPath = parsed->files[1];
    options.settings = parsed->settings;
    // One pass by default, so that a script ending in "repeat" gives a file of finite length.
    options.passes = parsed->passes.value_or(1);
    options.spectrogramPath = spectrogram.value_or("");
    return options;
}

// Goes through the arguments twice. The first pass only looks for --use-settings, because the
// stored settings must be in place before parseLine applies the typed options over them. So
// "--ramp 5 --use-settings" and "--use-settings --ramp 5" both end with a ramp of 5 ms.
// `storedSettings` is called only when the option is given, and may be empty, which leaves the
// defaults.
std::optional<PlayOptions> parsePlayOptions(const std::vector<std::string>& args,
                                            const std::function<HeadlessSettings()>& storedSettings,
                                            std::string& error) {
    PlayOptions options;
    for (const std::string& arg : args) {
        // Stops where parseLine stops reading options, so a script file named "--use-settings" can
        // follow "--".
        if (arg == "--")
            break;
        options.useSettings = options.useSettings || arg == "--use-settings";
    }
    std::optional<std::string> device;
    const ExtraOption extra = [&](const std::string& option, const auto& nextValue, std::string&) {
        // Already dealt with by the first pass, but it must still be claimed here, or parseLine
        // would report it as unknown.
        if (option == "--use-settings")
            return true;
        if (option == "--levels") {
            options.levels = true;
            return true;
        }
        if (option != "--device")
            return false;
        if (const std::optional<std::string> value = nextValue())
            device = *value;
        return true;
    };
    const HeadlessSettings base =
        options.useSettings && storedSettings ? storedSettings() : HeadlessSettings{};
    const std::optional<ParsedLine> parsed = parseLine(args, base, extra, error);
    if (!parsed)
        return std::nullopt;
    // An empty device in the settings stands for the default one, so an empty name that was typed
    // is reported instead of quietly opening that.
    if (device && device->empty()) {
        error = "Ungültiger Wert '' für --device";
        return std::nullopt;
    }
    if (parsed->files.size() != 1) {
        error = parsed->files.empty() ? "Skript fehlt" : "Zu viele Dateinamen";
        return std::nullopt;
    }
    options.scriptPath = parsed->files[0];
    // Replaces the settings as a whole, so the device has to be set after it.
    options.settings = parsed->settings;
    if (device)
        options.settings.device = *device;
    // 0 means that a script ending in "repeat" plays until it is stopped.
    options.passes = parsed->passes.value_or(0);
    return options;
}

// Skips the program name and the command itself, so the list is empty when nothing follows the
// command.
std::vector<std::string> commandArguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}

// runPlayCommand asks this before it parses, so a request for help is answered even when the rest
// of the line is wrong. After "--" the same words are file names.
bool asksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--")
            return false;
        if (arg == "--help" || arg == "-h")
            return true;
    }
    return false;
}

} // namespace tovin
