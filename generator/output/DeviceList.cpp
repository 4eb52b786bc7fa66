#include "DeviceList.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <set>

namespace tovin {

namespace {

std::string takeHint(void* hint, const char* key) {
    char* value = snd_device_name_get_hint(hint, key);
    if (!value)
        return {};
    std::string text = value;
    std::free(value);
    return text;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A card's description comes in two lines, card and device first, then what the PCM does.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

} // namespace

std::vector<DeviceHint> pcmHints() {
    std::vector<DeviceHint> result;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints)
        return result;
    for (void** h = hints; *h; ++h)
        result.push_back({takeHint(*h, "NAME"), takeHint(*h, "DESC"), takeHint(*h, "IOID")});
    snd_device_name_free_hint(hints);
    return result;
}

namespace {

// The devices of one direction ("Output" or "Input"): hints without a direction serve both.
std::vector<PlaybackDevice> choosableFor(const std::vector<DeviceHint>& hints, const std::string& direction) {
    std::vector<PlaybackDevice> devices;
    std::set<std::string> cardDevices; // "CARD=x,DEV=n" already listed
    for (const DeviceHint& hint : hints) {
        if (hint.name.empty() || (!hint.ioid.empty() && hint.ioid != direction))
            continue;
        if (hint.name == "pulse" || hint.name == "pipewire") {
            devices.push_back(
                {hint.name, hint.description.empty() ? hint.name : firstLine(hint.description)});
            continue;
        }
        // A card's device is hinted as hw: and plughw: (and as front:, surround51:, dmix: ...,
        // which are ways of using the same device). The plug layer converts the format, so the
        // device plays whatever the output asks for.
        std::string where;
        if (startsWith(hint.name, "hw:"))
            where = hint.name.substr(3);
        else if (startsWith(hint.name, "plughw:"))
            where = hint.name.substr(7);
        else
            continue;
        if (!cardDevices.insert(where).second)
            continue;
        const std::string shown = firstLine(hint.description);
        devices.push_back({"plughw:" + where, shown.empty() ? "plughw:" + where : shown});
    }
    return devices;
}

} // namespace

std::vector<PlaybackDevice> choosableDevices(const std::vector<DeviceHint>& hints) {
    return choosableFor(hints, "Output");
}

std::vector<PlaybackDevice> choosableCaptureDevices(const std::vector<DeviceHint>& hints) {
    return choosableFor(hints, "Input");
}

std::vector<PlaybackDevice> playbackDevices() {
    return choosableDevices(pcmHints());
}

std::vector<PlaybackDevice> captureDevices() {
    return choosableCaptureDevices(pcmHints());
}

DeviceListModel deviceListFrom(const std::vector<PlaybackDevice>& devices) {
    DeviceListModel model;
    model.items.push_back(kDefaultDeviceItem);
    model.alsaNames.push_back(kDefaultAlsaDevice);
    for (const PlaybackDevice& device : devices) {
        model.items.push_back(device.description);
        model.alsaNames.push_back(device.alsaName);
    }
    model.hideList = devices.size() == 1;
    return model;
}

std::string alsaNameFor(const std::string& name, const std::string& defaultItem,
                        const std::vector<PlaybackDevice>& devices) {
    if (name == defaultItem)
        return kDefaultAlsaDevice;
    for (const PlaybackDevice& device : devices) {
        if (device.description == name)
            return device.alsaName;
    }
    return name;
}

std::vector<std::string> alsaNamesOf(const std::vector<PlaybackDevice>& devices) {
    std::vector<std::string> names;
    for (const PlaybackDevice& device : devices)
        names.push_back(device.alsaName);
    return names;
}

} // namespace tovin
