#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovin {

// Which ear hears the tone when the output plays two channels.
enum class StereoRoute { Both = 0, Left = 1, Right = 2 };

// The per-ear options, all off by default. Off, the output is mono as it always was; on, two
// interleaved channels (left, right) with the route, the right channel's polarity and a beat.
struct StereoOptions {
    bool on = false;
    StereoRoute route = StereoRoute::Both;
    bool invertRight = false; // the right channel is exactly the negated left sample
    int beatCentiHz = 0;      // the right ear plays the left's frequency plus this, in 0.01 Hz

    static constexpr int kMaxBeatCentiHz = 10000; // +-100 Hz

    int channels() const { return on ? 2 : 1; }
    double beatHz() const { return beatCentiHz / 100.0; }
    bool operator==(const StereoOptions&) const = default;
};

// The route's word on command lines and in the settings file: "both", "left", "right".
const char* routeName(StereoRoute route);
std::optional<StereoRoute> routeFromName(const std::string& name);

// Reads a beat such as "4", "-12.5" or "0.01" (a dot or a comma; at most two decimals) within
// +-100 Hz, in 0.01 Hz. Nothing for anything else.
std::optional<int> beatFromText(const std::string& text);
// The beat as the settings file and the help show it: "4", "-12.5", "0.01".
std::string beatText(int centiHz);

} // namespace tovin
