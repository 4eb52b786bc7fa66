#pragma once

#include "HeadlessGenerator.h"

#include <optional>
#include <string>
#include <vector>

namespace tovin {

// The renderer's command line: tovinator --render OUT.wav [OPTIONS] SCRIPT.tns
struct RenderOptions {
    std::string outputPath;
    std::string scriptPath;
    HeadlessSettings settings;
    int passes = 1;
    std::string spectrogramPath; // --spectrogram: a picture of the render beside the WAV (none: "")
};

// Parses the arguments after "--render". Returns nothing and sets `error` for a bad command line.
std::optional<RenderOptions> parseRenderOptions(const std::vector<std::string>& args, std::string& error);

std::string renderUsage();

} // namespace tovin
