// The thirty seconds after the reset before the search for the modem: the design waits them out;
// the fast pacing ends them once the modem's ports have gone and come back and it answers DIAG,
// and logs the seconds up to there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/pacing.h"
#include "upgrade_job_fixture.h"

namespace varnholt {
namespace {

using sim::FaultAction;
using sim::RequestKind;

struct ResetWaitCase {
    const char* name;
    uint32_t restartMs;
    std::vector<sim::Fault> faults;
    int fastSeconds;  // the last second logged in fast pacing
};

void PrintTo(const ResetWaitCase& c, std::ostream* out) {
    *out << c.name;
}

class UpgradeResetWaitTest : public UpgradeJobFixture,
                             public testing::WithParamInterface<ResetWaitCase> {
  protected:
    int LastSecondLogged() {
        int last = 0;
        for (const std::string& text : view_.Texts()) {
            std::sscanf(text.c_str(), "Wait 30 seconds,%d seconds", &last);
        }
        return last;
    }
};

TEST_P(UpgradeResetWaitTest, EndsWhenTheModemIsBackAndNeverAfterTheDesignsThirtySeconds) {
    const ResetWaitCase& c = GetParam();
    PlugInReady({.restartMs = c.restartMs, .faults = c.faults});
    Run();

    EXPECT_EQ(exit_.exits, std::vector<int>{kExitUpgraded});
    EXPECT_EQ(LastSecondLogged(), ProcessPacing().mode == PacingMode::Design ? 30 : c.fastSeconds);
}

INSTANTIATE_TEST_SUITE_P(
    Modems, UpgradeResetWaitTest,
    testing::Values(ResetWaitCase{"BackAfterEightSeconds", 8000, {}, 9},
                    ResetWaitCase{"BackAfterTwentySeconds", 20000, {}, 21},
                    // Back, but its DIAG port silent to the ten ESN requests after the first.
                    ResetWaitCase{"AnswersOnlyLater",
                                  8000,
                                  {{.kind = RequestKind::DiagEsn, .first = 2, .times = 10},
                                   {.kind = RequestKind::QcDmg, .times = 0}},
                                  11},
                    // The modem ignores the reset and never leaves: nothing ends the wait early.
                    ResetWaitCase{
                        "NeverLeaves", 8000, {{.kind = RequestKind::DiagReset, .times = 3}}, 30},
                    ResetWaitCase{"BackAfterFortySeconds", 40000, {}, 30}),
    [](const testing::TestParamInfo<ResetWaitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace varnholt
