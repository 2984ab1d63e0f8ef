/*
 * Checks that a port plan reports the first clash or out-of-range port as text, and an empty text
 * when it is usable.
 */
#include "sim/port_plan.h"

#include <gtest/gtest.h>

namespace varnholt::sim {
namespace {

TEST(PortPlanTest, RefusesPortsThatShareANumberOrLeaveTheRange) {
    struct Case {
        PortPlan plan;
        std::string problem;
    };
    // Each modem's ports lie two above the previous one's. With {9, 5, 3} the AT ports are 5, 7
    // and 9, and the last meets the first DIAG port.
    const Case cases[] = {
        {{5, 6, 8}, ""},
        {{5, 6, 1}, ""},
        {{5, 30, 8}, ""},
        {{5, 5, 1}, "the DIAG port of modem 1 and the AT port of modem 1 would both be COM5"},
        {{5, 7, 2}, "the AT port of modem 1 and the DIAG port of modem 2 would both be COM7"},
        {{9, 5, 3}, "the DIAG port of modem 1 and the AT port of modem 3 would both be COM9"},
        {{250, 251, 4}, "the DIAG port of modem 4 would be COM256, outside COM1 to COM255"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.plan.Problem(), c.problem)
            << c.plan.firstDiag << " " << c.plan.firstAt << " " << c.plan.modems;
    }
}

}  // namespace
}  // namespace varnholt::sim
