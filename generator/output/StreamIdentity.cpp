#include "StreamIdentity.h"

#include <cctype>
#include <cstdlib>
#include <regex>
#include <string_view>
#include <utility>
#include <vector>

namespace tovin {

namespace {

bool isSet(const std::string& name) {
    return std::getenv(name.c_str()) != nullptr;
}

// Whether a property list in libpulse's "key=value key='value'" form names `key`.
bool listNames(const char* variable, const std::string& key) {
    const char* list = std::getenv(variable);
    if (!list)
        return false;
    const std::regex named("(^|\\s)" + std::regex_replace(key, std::regex("\\."), "\\.") + "\\s*=");
    return std::regex_search(list, named);
}

bool userSetPulseProperty(const std::string& key) {
    return isSet("PULSE_PROP_" + key) || isSet("PULSE_PROP_OVERRIDE_" + key) ||
           listNames("PULSE_PROP", key) || listNames("PULSE_PROP_OVERRIDE", key);
}

std::string quoted(const std::string& value) {
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// The pairs of a PipeWire property object without its braces ("{ a = 1 }" and "a = 1" alike).
std::string_view objectContent(std::string_view text) {
    text = trimmed(text);
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}')
        text = trimmed(text.substr(1, text.size() - 2));
    return text;
}

} // namespace

void announceStream(const StreamIdentity& identity) {
    // PulseAudio's key for the icon, PipeWire's beside it.
    const struct {
        const char* pulseKey;
        const char* pipewireKey;
        std::string value;
    } properties[] = {
        {"application.name", "application.name", identity.applicationName},
        {"media.role", "media.role", identity.mediaRole},
        {"application.icon_name", "application.icon-name", identity.iconName},
    };
    std::string pipewire;
    for (const auto& [pulseKey, pipewireKey, value] : properties) {
        if (value.empty())
            continue;
        const std::string key = pulseKey;
        if (!userSetPulseProperty(key)) {
            // The PulseAudio plugin names its client "ALSA plug-in [program]" itself, which only an
            // override replaces; the other properties it leaves alone.
            const std::string variable =
                key == "application.name" ? "PULSE_PROP_OVERRIDE_" + key : "PULSE_PROP_" + key;
            setenv(variable.c_str(), value.c_str(), 1);
        }
        // PipeWire spells roles with a capital ("Test").
        std::string pipewireValue = value;
        if (key == "media.role")
            pipewireValue[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(pipewireValue[0])));
        pipewire += " " + std::string(pipewireKey) + " = " + quoted(pipewireValue);
    }
    if (pipewire.empty())
        return;
    // PipeWire's ALSA plugin adds PIPEWIRE_ALSA to its stream's properties, and PipeWire then
    // PIPEWIRE_PROPS over them: a user's PIPEWIRE_PROPS wins key by key. A PIPEWIRE_ALSA of the
    // user's own follows ours, so that its keys win too. Called again, this finds its own text.
    const char* user = std::getenv("PIPEWIRE_ALSA");
    const std::string ours = "{" + pipewire;
    if (user && std::string_view(user).substr(0, ours.size()) == ours)
        return;
    std::string value = ours;
    if (user && !objectContent(user).empty())
        value += " " + std::string(objectContent(user));
    setenv("PIPEWIRE_ALSA", (value + " }").c_str(), 1);
}

} // namespace tovin
