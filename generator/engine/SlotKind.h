#pragma once

#include <cstdint>

namespace tovin::slotloop {

// What one sample slot of a block plays.
enum SlotKind : std::uint8_t {
    Hold,   // no new value: the slot repeats the last one
    Silent, // a value, but the pulse gate is closed: 0 (the resting level with the offset)
    Shaped  // the wave's value at the slot's phase (a noise: the noise's next value)
};

} // namespace tovin::slotloop
