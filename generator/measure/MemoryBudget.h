#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovin {

// What the machine can give a measurement now: the kernel's estimate of memory available without
// swapping (MemAvailable), and no more than the address-space limit (ulimit -v) leaves.
std::uint64_t availableMemoryBytes();

// Nothing when `needed` fits in `available`; otherwise the German refusal naming both.
std::optional<std::string> memoryRefusal(std::uint64_t needed, std::uint64_t available);

} // namespace tovin
