#include "frontend/cli/ui_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace varnholt {
namespace {

// The idle callback decides what a change means (an enabled START is pressed, an ended job ends
// the program). With an idle period of an hour, a loop that left the idle callback to its period
// would not end before the test runner gives up on it.
TEST(UiLoopTest, IdleLooksAtWhatPostedWorkChangedWithoutWaitingForItsPeriod) {
    UiLoop loop(std::chrono::hours(1));
    std::atomic<bool> changed = false;
    int idleCalls = 0;
    std::thread other([&] { loop.Invoke([&] { changed = true; }); });
    const int code = loop.Run([&] {
        ++idleCalls;
        if (changed) {
            loop.Quit(7);
        }
    });
    other.join();
    EXPECT_EQ(code, 7);
    EXPECT_EQ(idleCalls, 1);
}

}  // namespace
}  // namespace varnholt
