/*
 * Checks the frame check sequence against the published check value, its residue, a damaged frame
 * and a run split in two.
 */
#include "link/fcs.h"

#include <gtest/gtest.h>

#include <string_view>

namespace varnholt {
namespace {

TEST(FcsTest, MatchesTheRfc1662CheckValueAndResidue) {
    constexpr std::string_view kCheck = "123456789";
    const auto* data = reinterpret_cast<const uint8_t*>(kCheck.data());
    EXPECT_EQ(FcsOf(data, kCheck.size()), 0x906E);

    // The payload followed by its FCS, low byte first, leaves the good-FCS residue.
    const uint8_t framed[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0x6E, 0x90};
    EXPECT_EQ(FcsUpdate(kFcsInitial, framed, sizeof framed), 0xF0B8);
    EXPECT_TRUE(HasGoodFcs(framed, sizeof framed));
    // One flipped bit must be enough to fail the check.
    uint8_t damaged[sizeof framed];
    std::copy(std::begin(framed), std::end(framed), damaged);
    damaged[4] ^= 0x01;
    EXPECT_FALSE(HasGoodFcs(damaged, sizeof damaged));
}

// A caller may feed data in pieces by passing the last result on as the next start value, here 3
// bytes and then 5.
TEST(FcsTest, ChainedUpdatesEqualOneRun) {
    const uint8_t data[] = {0x07, 0x00, 0x00, 0x80, 0x00, 0x7E, 0x7D, 0xFF};
    uint16_t chained = FcsUpdate(FcsUpdate(kFcsInitial, data, 3), data + 3, sizeof data - 3);
    EXPECT_EQ(chained, FcsUpdate(kFcsInitial, data, sizeof data));
}

}  // namespace
}  // namespace varnholt
