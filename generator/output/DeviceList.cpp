#include "DeviceList.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>

namespace tovin {

namespace {
struct Hint {
    std::string id;
    std::string description;
};

std::string takeHint(void* hint, const char* key) {
    char* value = snd_device_name_get_hint(hint, key);
    if (!value)
        return {};
    std::string text = value;
    std::free(value);
    return text;
}

std::vector<Hint> playbackHints() {
    std::vector<Hint> result;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints)
        return result;
    for (void** h = hints; *h; ++h) {
        const std::string ioid = takeHint(*h, "IOID");
        if (!ioid.empty() && ioid != "Output")
            continue;
        Hint entry{takeHint(*h, "NAME"), takeHint(*h, "DESC")};
        if (entry.id.empty())
            continue;
        // Descriptions come in two lines (card, then use); the list shows one line.
        for (char& c : entry.description)
            if (c == '\n')
                c = ',';
        std::string tidy;
        for (std::size_t i = 0; i < entry.description.size(); ++i) {
            tidy += entry.description[i];
            if (entry.description[i] == ',' && i + 1 < entry.description.size() &&
                entry.description[i + 1] != ' ')
                tidy += ' ';
        }
        entry.description = tidy.empty() ? entry.id : tidy;
        result.push_back(std::move(entry));
    }
    snd_device_name_free_hint(hints);
    return result;
}
} // namespace

std::vector<std::string> playbackDeviceNames() {
    std::vector<std::string> names;
    for (const Hint& h : playbackHints())
        names.push_back(h.description);
    return names;
}

std::vector<std::string> playbackDeviceIds() {
    std::vector<std::string> ids;
    for (const Hint& h : playbackHints())
        ids.push_back(h.id);
    return ids;
}

DeviceListModel deviceListFrom(const std::vector<std::string>& names) {
    DeviceListModel model;
    model.items.push_back(kDefaultDeviceItem);
    model.items.insert(model.items.end(), names.begin(), names.end());
    model.hideList = names.size() == 1;
    return model;
}

DeviceListModel deviceList() {
    return deviceListFrom(playbackDeviceNames());
}

} // namespace tovin
