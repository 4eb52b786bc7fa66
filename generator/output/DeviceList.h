#pragma once

#include <string>
#include <vector>

namespace tovin {

// The sound devices the output can open, from ALSA's playback device hints, in hint order.
// WaveDevice k opens the k-th of them; -1 opens ALSA's "default".
std::vector<std::string> playbackDeviceNames(); // descriptive names, shown in the list
std::vector<std::string> playbackDeviceIds();   // the matching PCM names to open

// The window's device list: item 0 is the system's default device, then one item per device.
struct DeviceListModel {
    std::vector<std::string> items;
    bool hideList = false; // exactly one device reported: list and label are hidden
};

inline constexpr const char* kDefaultDeviceItem = "Default Windows Device";

DeviceListModel deviceList();
DeviceListModel deviceListFrom(const std::vector<std::string>& names);

} // namespace tovin
