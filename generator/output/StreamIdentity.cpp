#include "StreamIdentity.h"

#include <cctype>
#include <cstdlib>
#include <regex>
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

} // namespace

void announceStream(const StreamIdentity& identity) {
    const std::vector<std::pair<std::string, std::string>> properties = {
        {"application.name", identity.applicationName},
        {"media.role", identity.mediaRole},
        {"application.icon_name", identity.iconName},
    };
    std::string pipewire;
    for (const auto& [key, value] : properties) {
        if (value.empty())
            continue;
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
        pipewire += " " + key + " = " + quoted(pipewireValue);
    }
    if (!pipewire.empty() && !isSet("PIPEWIRE_PROPS"))
        setenv("PIPEWIRE_PROPS", ("{" + pipewire + " }").c_str(), 1);
}

} // namespace tovin
