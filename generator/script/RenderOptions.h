#pragma once

#include "HeadlessGenerator.h"
#include "OutputChoices.h"

#include <functional>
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
// A command's arguments after its own name (argv[2] on), and whether they ask for the usage
// before any "--".
std::vector<std::string> commandArguments(int argc, char** argv);
bool asksForHelp(const std::vector<std::string>& args);

std::optional<RenderOptions> parseRenderOptions(const std::vector<std::string>& args, std::string& error);

std::string renderUsage();

// A usage line of a list's option: "  --name a|b|c", its text in the second column, the default
// (the list's own unless given) in brackets.
std::string choiceLine(const char* option, const OutputChoiceList& list, const char* text,
                       const std::string& defaultValue = {});

// The player's command line: tovinator --play SCRIPT.tns [OPTIONS], the render's options and
// --device NAME and --use-settings.
struct PlayOptions {
    std::string scriptPath;
    HeadlessSettings settings;
    int passes = 0; // 0: a script that repeats plays until it is stopped
    bool useSettings = false;
    bool levels = false; // --levels: each tone and sweep line shows its level
};

// Parses the arguments after "--play". With --use-settings the output settings start from
// `storedSettings()` (asked only then), and the options given override them.
std::optional<PlayOptions> parsePlayOptions(const std::vector<std::string>& args,
                                            const std::function<HeadlessSettings()>& storedSettings,
                                            std::string& error);

std::string playUsage();

} // namespace tovin
