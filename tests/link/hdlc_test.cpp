/*
 * Checks byte stuffing in both directions: the plain bytes of a case must give its stuffed form,
 * and that form, restored within its own buffer, must give the plain bytes again.
 */
#include "link/hdlc.h"

#include <gtest/gtest.h>

#include <vector>

namespace varnholt {
namespace {

using Bytes = std::vector<uint8_t>;

struct StuffCase {
    const char* name;
    Bytes plain;
    Bytes stuffed;
};

void PrintTo(const StuffCase& c, std::ostream* os) {
    *os << c.name;
}

class HdlcStuffingTest : public testing::TestWithParam<StuffCase> {};

TEST_P(HdlcStuffingTest, StuffsAndRestores) {
    const StuffCase& c = GetParam();
    // Room for the worst case, in which every byte needs an escape; the length that Stuff returns
    // then trims it.
    Bytes out(2 * c.plain.size());
    out.resize(Stuff(c.plain.data(), c.plain.size(), out.data()));
    EXPECT_EQ(out, c.stuffed);

    Bytes back = c.stuffed;
    // Reading and writing the same buffer works because restoring never makes the data longer.
    back.resize(Unstuff(back.data(), back.size(), back.data()));  // in place
    EXPECT_EQ(back, c.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HdlcStuffingTest,
    testing::Values(
        StuffCase{"Empty", {}, {}},
        StuffCase{"PlainBytesPass", {0x01, 0x5E, 0x5D, 0x20, 0xFF}, {0x01, 0x5E, 0x5D, 0x20, 0xFF}},
        StuffCase{"FlagAndEscape", {0x7E, 0x7D}, {0x7D, 0x5E, 0x7D, 0x5D}},
        StuffCase{"Mixed",
                  {0x10, 0x7D, 0x7D, 0x11, 0x7E},
                  {0x10, 0x7D, 0x5D, 0x7D, 0x5D, 0x11, 0x7D, 0x5E}}),
    [](const testing::TestParamInfo<StuffCase>& info) { return info.param.name; });

TEST(HdlcTest, UnstuffDropsAnEscapeWithNothingAfterIt) {
    Bytes data = {0x41, 0x7D};
    data.resize(Unstuff(data.data(), data.size(), data.data()));
    EXPECT_EQ(data, (Bytes{0x41}));
}

}  // namespace
}  // namespace varnholt
