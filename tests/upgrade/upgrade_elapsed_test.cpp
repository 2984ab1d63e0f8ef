/*
 * Checks the success text against pairs of ticks, with seconds rounded down and the difference
 * taken modulo 2^32.
 */
#include "upgrade/upgrade_elapsed.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

struct ElapsedCase {
    uint32_t startTick;
    uint32_t endTick;
    const char* text;
};

TEST(UpgradeElapsed, SuccessTextGivesMinutesAndSeconds) {
    // 0xFFFF'FC18 is 1,000 ticks before the wrap, so an end of 3,724,000 gives 3,725,000 ms: 3,725
    // s, or 62 * 60 + 5. A span of 999 ms gives 0 seconds.
    const ElapsedCase cases[] = {
        {0, 3'725'000, "Uppdatering klar! Uppdateringen tog 62 minuter och 5 sekunder."},
        {1'000, 1'999, "Uppdatering klar! Uppdateringen tog 0 minuter och 0 sekunder."},
        // The tick counter wraps between the two readings.
        {0xFFFF'FC18, 3'724'000, "Uppdatering klar! Uppdateringen tog 62 minuter och 5 sekunder."},
        {0, 0xFFFF'FFFF, "Uppdatering klar! Uppdateringen tog 71582 minuter och 47 sekunder."},
    };
    for (const ElapsedCase& c : cases) {
        EXPECT_EQ(SuccessText(ElapsedSeconds(c.startTick, c.endTick)), c.text)
            << c.startTick << " to " << c.endTick;
    }
}

}  // namespace
}  // namespace varnholt
