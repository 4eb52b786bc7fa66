/*
 * Holds the fixed item lists for the generator's output settings and looks values up in them. Each
 * list is a function-local static, built on the first call and then shared by reference, so its
 * callers read the same texts, values and default. An item's position is its identity: texts and
 * values must stay parallel, and a reordered list would change what a stored index means.
 */
#include "OutputChoices.h"

#include "PcmFormat.h"
#include "WaveForms.h"

#include <algorithm>

namespace tovin {

// Compares whole strings exactly: in the bandwidth list "11025" gives 1, while "11025.0" gives -1.
int OutputChoiceList::indexOfValue(const std::string& value) const {
    const auto it = std::find(values.begin(), values.end(), value);
    return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

std::string OutputChoiceList::valuesJoined() const {
    std::string joined;
    // The separator goes in only once something is joined, so {"2", "3", "4"} becomes "2|3|4" and
    // an empty list an empty string.
    for (const std::string& value : values)
        joined += (joined.empty() ? "" : "|") + value;
    return joined;
}

const OutputChoiceList& bandwidthList() {
    // The high rates, 176400 and 192000 samples/s, after the five of old.
    static const OutputChoiceList list{{"5512.5", "11025", "22050", "24000", "48000", "88200", "96000"},
                                       {"5512.5", "11025", "22050", "24000", "48000", "88200", "96000"},
                                       kDefaultBandwidthIndex,
                                       5};
    return list;
}

// The PCM format's resolution list, in its order.
const OutputChoiceList& resolutionList() {
    static const OutputChoiceList list = [] {
        // "8 bit" and "16 bit" first, then the wider ones.
        OutputChoiceList l{{}, {}, kDefaultResolutionIndex, 2};
        // Text and value are appended in the same pass, which keeps both at the same index.
        for (const SampleEncoding e : resolutionEncodings()) {
            l.texts.emplace_back(encodingInfo(e).listText);
            l.values.emplace_back(encodingInfo(e).commandValue);
        }
        return l;
    }();
    return list;
}

const OutputChoiceList& bufferCountList() {
    // addedFrom stays 0 here, meaning that no item counts as a later addition.
    static const OutputChoiceList list{{"2", "3", "4"}, {"2", "3", "4"}, kDefaultBufferCountIndex};
    return list;
}

const OutputChoiceList& bufferSizeList() {
    static const OutputChoiceList list{{"4096", "8192", "16384", "32768", "64536"},
                                       {"4096", "8192", "16384", "32768", "64536"},
                                       kDefaultBufferSizeIndex};
    return list;
}

// The wave table's command-line names, in the order of the window's list.
const OutputChoiceList& waveList() {
    static const OutputChoiceList list = [] {
        OutputChoiceList l{{}, {}, kDefaultWaveIndex};
        for (const WaveFormInfo& w : waveForms()) {
            l.texts.emplace_back(w.commandName);
            l.values.emplace_back(w.commandName);
        }
        return l;
    }();
    return list;
}

const std::vector<std::string>& bandwidthChoices() {
    return bandwidthList().texts;
}

const std::vector<std::string>& bufferCountChoices() {
    return bufferCountList().texts;
}

const std::vector<std::string>& bufferSizeChoices() {
    return bufferSizeList().texts;
}

} // namespace tovin
