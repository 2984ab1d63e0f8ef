#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/clock_thread.h"

namespace varnholt {
namespace {

TEST(VirtualClockTest, SleepOfALoneThreadMovesTimeAtOnce) {
    VirtualClock clock;
    clock.Sleep(30000);
    clock.Sleep(5);
    EXPECT_EQ(clock.Now(), 30005u);
}

TEST(VirtualClockTest, TickCountWrapsAt32Bits) {
    VirtualClock clock(0xFFFFFF00ull);
    clock.Sleep(0x200);
    EXPECT_EQ(clock.TickCount(), 0x100u);
    EXPECT_EQ(clock.Now(), 0x100000100ull);
}

// Two participants that sleep different lengths wake in time order, and time never passes while
// one of them still runs.
TEST(VirtualClockTest, ParticipantsWakeInTimeOrder) {
    VirtualClock clock;
    std::mutex mutex;
    std::vector<std::pair<char, uint64_t>> wakes;
    auto record = [&](char who) {
        std::lock_guard lock(mutex);
        wakes.emplace_back(who, clock.Now());
    };
    // The test thread takes part while it starts both, so that time cannot run ahead with the
    // first before the second exists.
    clock.Join();
    clock.Attach();
    std::thread a = StartClockThread(clock, [&] {
        for (int i = 0; i < 3; ++i) {
            clock.Sleep(300);
            record('a');
        }
    });
    std::thread b = StartClockThread(clock, [&] {
        clock.Sleep(500);
        record('b');
    });
    clock.Leave();
    a.join();
    b.join();
    std::vector<std::pair<char, uint64_t>> expected{{'a', 300}, {'b', 500}, {'a', 600}, {'a', 900}};
    EXPECT_EQ(wakes, expected);
}

TEST(VirtualClockTest, ParkedParticipantDoesNotHoldTimeBack) {
    VirtualClock clock;
    std::atomic<bool> released{false};
    std::mutex mutex;
    std::condition_variable cv;
    std::thread waiter = StartClockThread(clock, [&] {
        ParkedScope parked(clock);
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return released.load(); });
    });
    std::thread sleeper = StartClockThread(clock, [&] {
        clock.Sleep(1000);
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        cv.notify_all();
    });
    sleeper.join();
    waiter.join();
    EXPECT_EQ(clock.Now(), 1000u);
}

}  // namespace
}  // namespace varnholt
