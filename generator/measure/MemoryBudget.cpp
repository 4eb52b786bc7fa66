/*
 * Estimates how much memory a measurement may take and words the refusal when that is too little.
 * Two limits are read afresh on each call, the system's available memory and the process's address
 * space, and the smaller one counts. A limit that cannot be read or is not set becomes the largest
 * 64 bit value, so it drops out of the minimum.
 */
#include "MemoryBudget.h"

#include <fstream>
#include <limits>
#include <sstream>

#include <sys/resource.h>

namespace tovin {

namespace {

std::uint64_t meminfoAvailable() {
    std::ifstream in("/proc/meminfo");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("MemAvailable:", 0) == 0) {
            // The label with its colon is 13 characters long; the number after it is in KiB.
            std::istringstream fields(line.substr(13));
            std::uint64_t kib = 0;
            if (fields >> kib)
                return kib * 1024;
        }
    }
    return std::numeric_limits<std::uint64_t>::max();
}

// The address space the process may still take, roughly: its limit less what it holds now.
std::uint64_t addressSpaceLeft() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<std::uint64_t>::max();
    std::ifstream in("/proc/self/statm");
    std::uint64_t pages = 0;
    in >> pages;
    const std::uint64_t used = pages * 4096;
    // The subtraction is unsigned and would wrap to a huge value if more is held than the limit
    // allows.
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

// Rounded up to whole units of 2^20 bytes: 1 byte gives 1 MB, 1048577 bytes give 2 MB.
std::string megabytes(std::uint64_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

} // namespace

std::uint64_t availableMemoryBytes() {
    return std::min(meminfoAvailable(), addressSpaceLeft());
}

std::optional<std::string> memoryRefusal(std::uint64_t needed, std::uint64_t available) {
    if (needed <= available)
        return std::nullopt;
    return "Die Messung braucht etwa " + megabytes(needed) + " Speicher, frei sind nur " +
           megabytes(available) + ". Bitte einen kürzeren Sweep oder eine kleinere Bandbreite wählen";
}

} // namespace tovin
