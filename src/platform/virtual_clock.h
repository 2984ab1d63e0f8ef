#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

#include "platform/clock.h"

namespace varnholt {

// Deterministic time for tests. Time moves on only when every participant is asleep or parked,
// and then jumps to the earliest wake-up. A thread that sleeps without having joined counts as a
// participant for the length of its sleep, so single-threaded tests need no set-up.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(uint64_t startMs = 0) : now_(startMs) {}

    void Sleep(uint32_t ms) override;
    uint32_t TickCount() override;
    void Join() override;
    void Attach() override;
    void Leave() override;
    void Park() override;
    void Unpark() override;

    // Full 64-bit time, for tests that measure how long something took.
    uint64_t Now();
    // Moves time forward from outside any participant (a test's set-up).
    void Advance(uint64_t ms);

private:
    void AdvanceIfIdleLocked();
    void WakeDueLocked();

    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t now_;
    int running_ = 0;  // participants that are neither sleeping nor parked
    std::set<std::pair<uint64_t, uint64_t>> wakes_;  // wake time, ticket
    uint64_t nextTicket_ = 0;
};

}  // namespace varnholt
