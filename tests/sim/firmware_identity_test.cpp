/*
 * Checks that FindFirmwareIdentity finds a version block inside a larger image and reads both
 * names from it, but only when the block is aligned and complete.
 */
#include "sim/firmware_identity.h"

#include <gtest/gtest.h>

#include <vector>

namespace varnholt::sim {
namespace {

TEST(FirmwareIdentityTest, FindsTheFirstAlignedBlock) {
    const auto block = MakeVersionBlock("BD_NORDVIKDASTELV1.0.0B10", "BUILD-10");
    struct Case {
        size_t offset;
        size_t imageSize;
        bool found;
    };
    const Case cases[] = {
        {0, 128, true},
        {64, 400, true},
        {66, 400, false},   // not 4-byte aligned
        {300, 400, false},  // the block would run past the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        std::vector<uint8_t> image(c.imageSize, 0x55);
        // The copy is cut at the image's end so that it stays inside the vector: at offset 300 of
        // 400 bytes, only 100 bytes of the block go in.
        std::copy(block.begin(), block.begin() + std::min(block.size(), c.imageSize - c.offset),
                  image.begin() + c.offset);
        auto identity = FindFirmwareIdentity(image);
        ASSERT_EQ(identity.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ(identity->version, "BD_NORDVIKDASTELV1.0.0B10");
            EXPECT_EQ(identity->buildId, "BUILD-10");
        }
    }
}

}  // namespace
}  // namespace varnholt::sim
