#include "worker/pausable_thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/virtual_clock.h"

namespace varnholt {
namespace {

// A body whose rounds are an exchange of 300 ms followed by a rest of 1,000 ms.
struct Rounds {
    explicit Rounds(VirtualClock& clock) : clock(clock), thread(clock) {}

    void Start() {
        thread.Start([this] {
            while (thread.Checkpoint()) {
                inExchange = true;
                clock.Sleep(300);
                inExchange = false;
                ++done;
                clock.Sleep(1000);
            }
            left = true;
        });
    }

    VirtualClock& clock;
    std::atomic<bool> inExchange{false};
    std::atomic<int> done{0};
    std::atomic<bool> left{false};  // the body saw a checkpoint say stop
    PausableThread thread;
};

TEST(PausableThread, PauseHoldsTheBodyBetweenRoundsUntilResumed) {
    VirtualClock clock;
    Rounds rounds(clock);
    rounds.Start();
    clock.Sleep(5000);

    rounds.thread.Pause();
    EXPECT_FALSE(rounds.inExchange);
    const int heldAt = rounds.done;
    clock.Sleep(60000);
    EXPECT_EQ(rounds.done, heldAt);
    EXPECT_TRUE(rounds.thread.IsPaused());

    rounds.thread.Resume();
    clock.Sleep(5000);
    EXPECT_GT(rounds.done, heldAt);
}

// A real clock's sleeps end a little late; the wait between rounds still ends on time.
class OversleepingClock : public Clock {
  public:
    void Sleep(uint32_t ms) override { now_ += ms + 1; }
    uint32_t TickCount() override { return now_; }

  private:
    uint32_t now_ = 0xFFFFFF00;  // the tick count wraps during the wait
};

TEST(PausableThread, AWaitBetweenRoundsLastsItsTimeThoughEverySleepEndsLate) {
    OversleepingClock clock;
    PausableThread thread(clock);
    const uint32_t start = clock.TickCount();
    EXPECT_TRUE(thread.WaitUnlessHeld(1000));
    const uint32_t waited = clock.TickCount() - start;
    EXPECT_GE(waited, 1000u);
    EXPECT_LE(waited, 1006u);
}

TEST(PausableThread, PauseReturnsAtOnceWithoutARunningBody) {
    VirtualClock clock;
    PausableThread neverStarted(clock);
    neverStarted.Pause();

    PausableThread ended(clock);
    ended.Start([] {});
    ended.Pause();
    EXPECT_TRUE(ended.IsPaused());
}

TEST(PausableThread, AThreadPausedBeforeItStartsHoldsAtItsFirstCheckpoint) {
    VirtualClock clock;
    Rounds rounds(clock);
    rounds.thread.Pause();
    rounds.Start();
    clock.Sleep(10000);
    EXPECT_EQ(rounds.done, 0);
}

TEST(PausableThread, StopEndsAPausedBody) {
    VirtualClock clock;
    Rounds rounds(clock);
    rounds.Start();
    clock.Sleep(2000);
    rounds.thread.Pause();
    rounds.thread.Stop();  // would hang if the held body were not let go
    EXPECT_TRUE(rounds.left);
}

}  // namespace
}  // namespace varnholt
