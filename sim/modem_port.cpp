/*
 * Serves a port's replies from a multimap ordered by arrival time, so counting, reading and
 * discarding start at the front and stop at the first reply still to come. A reply due exactly at
 * the given time counts as arrived throughout.
 */
#include "sim/modem_port.h"

#include <algorithm>
#include <cstring>

namespace varnholt::sim {

uint32_t ModemPort::Available(uint64_t now) const {
    uint32_t count = 0;
    for (auto it = output.begin(); it != output.end() && it->first <= now; ++it) {
        count += static_cast<uint32_t>(it->second.size());
    }
    return count;
}

std::optional<uint64_t> ModemPort::NextArrival() const {
    return output.empty() ? std::nullopt : std::optional<uint64_t>(output.begin()->first);
}

uint32_t ModemPort::Take(uint64_t now, uint8_t* buffer, uint32_t maxLength) {
    uint32_t taken = 0;
    while (taken < maxLength && !output.empty() && output.begin()->first <= now) {
        auto& chunk = output.begin()->second;
        const uint32_t part = std::min<uint32_t>(maxLength - taken, chunk.size());
        std::memcpy(buffer + taken, chunk.data(), part);
        taken += part;
        if (part == chunk.size()) {
            output.erase(output.begin());
        } else {
            // The unread rest stays at the front under its old arrival time, so the next Take
            // continues where this one stopped.
            chunk.erase(chunk.begin(), chunk.begin() + part);
        }
    }
    return taken;
}

void ModemPort::DiscardArrived(uint64_t now) {
    output.erase(output.begin(), output.upper_bound(now));
}

void ModemPort::Vanish() {
    present = false;
    opened = false;
    // Only ever counted up here, so a handle that remembers an earlier epoch no longer matches.
    ++epoch;
    input.clear();
    output.clear();
    held.clear();
}

}  // namespace varnholt::sim
