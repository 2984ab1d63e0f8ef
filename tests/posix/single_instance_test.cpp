#include "platform/posix/posix_single_instance.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace varnholt {
namespace {

TEST(PosixSingleInstanceTest, SecondClaimFailsUntilTheFirstIsReleased) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("varnholt-instance-" + std::to_string(getpid()));
    PosixSingleInstance instances(folder);
    const std::string name = "ORVANECORVIN,0x12,0xab";

    auto first = instances.Claim(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(instances.Claim(name), nullptr);
    EXPECT_NE(instances.Claim("another name"), nullptr);

    first.reset();
    EXPECT_NE(instances.Claim(name), nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace varnholt
