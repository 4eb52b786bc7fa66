#pragma once

#include <string>
#include <vector>

namespace tovin {

// One playback device a user can choose: the ALSA name it is opened by, and what the list shows.
struct PlaybackDevice {
    std::string alsaName;
    std::string description;

    bool operator==(const PlaybackDevice&) const = default;
};

// One of ALSA's PCM hints as ALSA gives it (IOID empty for devices that play and record).
struct DeviceHint {
    std::string name;
    std::string description;
    std::string ioid;
};

// The ALSA name of the system's default device, which item 0 of the list opens.
inline constexpr const char* kDefaultAlsaDevice = "default";
inline constexpr const char* kDefaultDeviceItem = "Default ALSA Device";

// ALSA's PCM hints, in hint order.
std::vector<DeviceHint> pcmHints();

// What a user picks from the hints, in hint order: the sound server's own PCMs (pulse, pipewire)
// and each card's playback devices, named by card and device and opened through ALSA's plug layer.
// Plugins (null, rate converters, channel mappers, OSS emulation, ...), the default and sysdefault
// duplicates and the per-speaker variants of a card's device are left out.
std::vector<PlaybackDevice> choosableDevices(const std::vector<DeviceHint>& hints);

// The devices listed once at start-up: choosableDevices(pcmHints()).
std::vector<PlaybackDevice> playbackDevices();

// The same for recording: the sound server's PCMs and each card's capture devices, picked as
// choosableDevices picks playback devices (a PlaybackDevice names a device of either direction).
std::vector<PlaybackDevice> choosableCaptureDevices(const std::vector<DeviceHint>& hints);
std::vector<PlaybackDevice> captureDevices();

// The window's device list: item 0 is the system's default device, then one item per device;
// item k opens alsaNames[k].
struct DeviceListModel {
    std::vector<std::string> items;
    std::vector<std::string> alsaNames;
    bool hideList = false; // exactly one device: list and label are hidden
};

DeviceListModel deviceListFrom(const std::vector<PlaybackDevice>& devices);

// The ALSA device a name given on a command line stands for: a description from `devices` its ALSA
// name, `defaultItem` the system's default device, anything else an ALSA name as it is.
std::string alsaNameFor(const std::string& name, const std::string& defaultItem,
                        const std::vector<PlaybackDevice>& devices);

// The ALSA names of `devices`, in order: WaveDevice k opens the k-th.
std::vector<std::string> alsaNamesOf(const std::vector<PlaybackDevice>& devices);

} // namespace tovin
