#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace varnholt::sim {

enum class PortRole { Diag, At };

// One of the modem's COM ports as its driver presents it. The epoch changes whenever the port
// vanishes or comes back, so that handles opened before are dead, as after a re-enumeration.
struct ModemPort {
    int number = 0;
    bool present = false;
    uint64_t epoch = 0;
    uint64_t arrival = 0;  // order in which ports appeared, for the drivers' instance lists
    bool opened = false;
    std::vector<uint8_t> input;                            // received, not yet a whole request
    std::multimap<uint64_t, std::vector<uint8_t>> output;  // replies by the time they arrive
    std::vector<uint8_t> held;  // a reply waiting to go out with the next

    // Replies that have arrived by now, in order.
    uint32_t Available(uint64_t now) const;
    // When the next reply arrives; nothing when none is on its way.
    std::optional<uint64_t> NextArrival() const;
    uint32_t Take(uint64_t now, uint8_t* buffer, uint32_t maxLength);
    void DiscardArrived(uint64_t now);
    void Vanish();
};

}  // namespace varnholt::sim
