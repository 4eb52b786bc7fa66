#pragma once

#include <chrono>
#include <functional>

namespace tovin {

// Runs `work` on a thread of its own and waits at most `limit` for it to finish. Returns false when
// it has not finished by then: it is then left to finish (or to hang) on its own while the caller
// goes on, so it must own everything it uses. For file work that must not hold up a window (a
// file system that stops answering).
bool runWithin(std::chrono::milliseconds limit, std::function<void()> work);

} // namespace tovin
