// The whole upgrade of the built image set in virtual time, in-process: with a modem that answers
// at once and no quiet gap, what is left is the fixed waits (the floor no reply collection can go
// below, AT answers still polled as the design says); with the simulator's usual 2 ms answers,
// the fast pacing and the design's. Prints one line per run: name and virtual milliseconds.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "upgrade_job_fixture.h"

namespace varnholt {
namespace {

struct FloorRun {
    const char* name;
    Pacing pacing;
    uint32_t replyLatencyMs;
};

class UpgradeFloor : public UpgradeJobFixture, public testing::WithParamInterface<FloorRun> {};

TEST_P(UpgradeFloor, VirtualTimeOfAWholeUpgrade) {
    for (const auto& image : std::filesystem::directory_iterator(VARNHOLT_IMAGE_SET_DIR)) {
        std::filesystem::copy_file(image.path(), images_ / image.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    sim::ModemConfig config;
    config.replyLatencyMs = GetParam().replyLatencyMs;
    PlugInReady(config);
    Line().Link().SetPacing(GetParam().pacing);
    const uint64_t started = clock_.Now();
    Run();
    ASSERT_EQ(exit_.exits, std::vector<int>{0});
    std::cout << GetParam().name << "_ms " << clock_.Now() - started << std::endl;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UpgradeFloor,
    testing::Values(FloorRun{"floor", {PacingMode::Fast, 0}, 0},
                    FloorRun{"fast", {PacingMode::Fast, Pacing::kDefaultQuietGapMs}, 2},
                    FloorRun{"design", {PacingMode::Design, Pacing::kDefaultQuietGapMs}, 2}),
    [](const testing::TestParamInfo<FloorRun>& info) { return info.param.name; });

}  // namespace
}  // namespace varnholt
