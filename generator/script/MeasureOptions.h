#pragma once

#include "FrequencyResponse.h"
#include "SweepStimulus.h"

#include <optional>
#include <string>
#include <vector>

namespace tovin {

// The command lines of measuring:
//   tovinator --measure OUT.csv [OPTIONEN]            plays the sweep and records it, live
//   tovinator --measure-stimulus OUT.wav [OPTIONEN]   writes the sweep for playing elsewhere
//   tovinator --analyze REC.wav OUT.csv [OPTIONEN]    analyses a recording of that file
enum class MeasureCommand { Measure, Stimulus, Analyze };

struct MeasureOptions {
    // A measurement's own default: 48000 samples/s, what sound cards run at.
    static constexpr const char* kDefaultBandwidth = "24000";

    MeasureCommand command = MeasureCommand::Measure;
    std::string outputPath;    // the CSV, or the stimulus' WAV
    std::string recordingPath; // --analyze: the recording
    SweepSettings sweep;
    bool bandwidthGiven = false; // --analyze without it takes the recording's rate
    std::string device = "default";
    std::string capture = "default";
    std::string plotPath;       // --plot: the picture (none: "")
    std::string distortionPath; // --distortion: H2 to H5 as CSV
    std::string referencePath;  // --reference: a response divided out
    Smoothing smoothing = Smoothing::SixthOctave;
};

// The command's arguments after its own name. Nothing, with a German `error`, for a bad command
// line; an option that the command does not take is one.
std::optional<MeasureOptions> parseMeasureOptions(MeasureCommand command,
                                                  const std::vector<std::string>& args, std::string& error);

std::string measureUsage(MeasureCommand command);

// The command a first argument names ("--measure", ...), if any.
std::optional<MeasureCommand> measureCommandNamed(const std::string& arg);

} // namespace tovin
