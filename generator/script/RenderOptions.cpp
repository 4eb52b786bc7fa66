#include "RenderOptions.h"

#include "NumberReaders.h"

#include <algorithm>
#include <array>

namespace tovin {

namespace {

template <std::size_t N> bool oneOf(const std::string& value, const std::array<const char*, N>& choices) {
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

constexpr std::array<const char*, 5> kBandwidths{"5512.5", "11025", "22050", "24000", "48000"};
constexpr std::array<const char*, 3> kBufferCounts{"2", "3", "4"};
constexpr std::array<const char*, 5> kBufferSizes{"4096", "8192", "16384", "32768", "64536"};
constexpr std::array<const char*, 3> kWaves{"sine", "square", "triangle"};

} // namespace

std::string renderUsage() {
    return "Usage: tovinator --render OUT.wav [OPTIONS] SCRIPT.tns\n"
           "Plays a tone script without a sound card and writes what would be heard to a WAV file.\n"
           "Options:\n"
           "  --bandwidth 5512.5|11025|22050|24000|48000  bandwidth in Hz, sample rate twice it (11025)\n"
           "  --resolution 8|16                           bits per sample (16)\n"
           "  --buffers 2|3|4                             output buffers (4)\n"
           "  --buffer-size 4096|8192|16384|32768|64536   bytes per buffer (16384)\n"
           "  --wave sine|square|triangle                 wave form (sine)\n"
           "  --positive-offset                           raise the signal by half of full scale\n"
           "  --passes N                                  passes played when the script repeats (1)\n"
           "  --ramp MS                                   click-free edges: raised-cosine ramps of 1 to 50 "
           "ms\n"
           "  --exact-length                              a tone of N s lasts exactly N x sample rate "
           "samples\n"
           "  --band-limited                              square and triangle without aliasing\n";
}

std::optional<RenderOptions> parseRenderOptions(const std::vector<std::string>& args, std::string& error) {
    RenderOptions options;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsEnded || arg.rfind("--", 0) != 0) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") { // file names that begin with "--" follow
            optionsEnded = true;
            continue;
        }
        if (arg == "--positive-offset") {
            options.settings.positiveOffset = true;
            continue;
        }
        if (arg == "--exact-length" || arg == "--band-limited") {
            (arg == "--exact-length" ? options.settings.signal.exactLength
                                     : options.settings.signal.bandLimited) = true;
            continue;
        }
        // "--name value" or "--name=value".
        std::string value;
        const std::size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = "Option " + arg + " needs a value";
            return std::nullopt;
        }
        const auto bad = [&] {
            error = "Invalid value '" + value + "' for " + arg;
            return std::nullopt;
        };
        if (arg == "--bandwidth") {
            if (!oneOf(value, kBandwidths))
                return bad();
            options.settings.bandwidth = value;
        } else if (arg == "--resolution") {
            if (value != "8" && value != "16")
                return bad();
            options.settings.soundQualityIndex = value == "8" ? 0 : 1;
        } else if (arg == "--buffers") {
            if (!oneOf(value, kBufferCounts))
                return bad();
            options.settings.buffers = value;
        } else if (arg == "--buffer-size") {
            if (!oneOf(value, kBufferSizes))
                return bad();
            options.settings.bufferSize = value;
        } else if (arg == "--wave") {
            const auto it = std::find(kWaves.begin(), kWaves.end(), value);
            if (it == kWaves.end())
                return bad();
            options.settings.waveForm = static_cast<int>(it - kWaves.begin());
        } else if (arg == "--passes") {
            // Digits only: no blanks or sign before them.
            if (value.empty() || value.front() < '0' || value.front() > '9')
                return bad();
            try {
                options.passes = StrToIntStrict(value);
            } catch (const ConversionError&) {
                return bad();
            }
            if (options.passes < 1)
                return bad();
        } else if (arg == "--ramp") {
            int ms = 0;
            try {
                ms = value.empty() || value.front() < '0' || value.front() > '9' ? 0 : StrToIntStrict(value);
            } catch (const ConversionError&) {
                ms = 0;
            }
            if (ms < SignalOptions::kMinRampMs || ms > SignalOptions::kMaxRampMs) {
                error = "Invalid value '" + value + "' for --ramp: allowed are whole milliseconds from " +
                        std::to_string(SignalOptions::kMinRampMs) + " to " +
                        std::to_string(SignalOptions::kMaxRampMs);
                return std::nullopt;
            }
            options.settings.signal.rampMs = ms;
        } else {
            error = "Unknown option " + arg;
            return std::nullopt;
        }
    }
    if (positional.size() != 2) {
        error = positional.size() < 2 ? "Missing output file or script" : "Too many file names";
        return std::nullopt;
    }
    options.outputPath = positional[0];
    options.scriptPath = positional[1];
    return options;
}

} // namespace tovin
