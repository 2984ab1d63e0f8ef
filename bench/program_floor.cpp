// The whole command's floor: the program in-process on the virtual clock, as `--yes` runs it,
// from its start to its end after the success, with a modem that answers at once and no quiet
// gap. Beside the job's fixed waits it holds the search's, before START is offered: the floor of
// a whole-command timing. Prints "program_floor_ms" and the virtual milliseconds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "support/upgrade_verdict.h"
#include "support/whole_program_fixture.h"

namespace varnholt {
namespace {

class ProgramFloor : public WholeProgramFixture {
  protected:
    ProgramFloor() : WholeProgramFixture(VARNHOLT_IMAGE_SET_DIR) {}
};

TEST_F(ProgramFloor, VirtualTimeOfTheWholeCommand) {
    // Read when the program's first link is made, below.
    ::setenv("VARNHOLT_QUIET_GAP_MS", "0", 1);
    const uint64_t started = clock_.Now();
    Open({.replyLatencyMs = 0});
    RunJob(1);
    const uint64_t ended = clock_.Now();
    ASSERT_EQ(exit_.Codes(), std::vector<int>{0});
    EXPECT_TRUE(UpgradedKeepingItsNvItems(modem_->Report()));
    Close();
    std::cout << "program_floor_ms " << ended - started << std::endl;
}

}  // namespace
}  // namespace varnholt
