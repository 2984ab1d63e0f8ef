/*
 * Plays a fixed answer against a virtual clock. Each write schedules every piece at its own delay
 * in a queue kept in time order, and counting or reading bytes first moves the pieces that have
 * come due into the readable bytes. A delayed piece therefore shows up only once the clock has
 * moved on.
 */
#include "answering_device.h"

#include <algorithm>

namespace varnholt::fuzz {

void AnsweringDevice::Preload(const std::vector<uint8_t>& bytes) {
    readable_.insert(readable_.end(), bytes.begin(), bytes.end());
}

uint32_t AnsweringDevice::Write(const uint8_t* data, uint32_t length, Purge purge) {
    if (firstWrite_.empty()) {
        firstWrite_.assign(data, data + length);
    }
    if (purge == Purge::InputAndOutput) {
        // Pieces still on their way go too, so a late answer to an earlier write cannot mix with
        // this one's.
        pending_.clear();
        readable_.clear();
    }
    const uint64_t now = clock_.Now();
    for (const Piece& piece : answer_) {
        const uint64_t at = now + piece.delayMs;
        // Searching past equal times keeps pieces due together in the order they were scheduled:
        // delays 20 and 5 written at 100 queue as 105, 120.
        auto later = std::upper_bound(pending_.begin(), pending_.end(), at,
                                      [](uint64_t t, const Arrival& a) { return t < a.atMs; });
        pending_.insert(later, Arrival{at, piece.bytes});
    }
    return length;
}

void AnsweringDevice::Deliver() {
    const uint64_t now = clock_.Now();
    while (!pending_.empty() && pending_.front().atMs <= now) {
        const std::vector<uint8_t>& bytes = pending_.front().bytes;
        readable_.insert(readable_.end(), bytes.begin(), bytes.end());
        pending_.pop_front();
    }
}

uint32_t AnsweringDevice::BytesAvailable() {
    Deliver();
    return static_cast<uint32_t>(readable_.size());
}

uint32_t AnsweringDevice::Read(uint8_t* buffer, uint32_t maxLength) {
    Deliver();
    const uint32_t count = std::min<uint32_t>(maxLength, static_cast<uint32_t>(readable_.size()));
    std::copy_n(readable_.begin(), count, buffer);
    readable_.erase(readable_.begin(), readable_.begin() + count);
    return count;
}

}  // namespace varnholt::fuzz
