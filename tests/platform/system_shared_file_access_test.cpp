/*
 * Checks flushing and durable replacing on real files in a temporary folder. Both calls return an
 * error that converts to false on success, so EXPECT_FALSE means that the step worked.
 */
#include "platform/system_shared_file_access.h"

#include <gtest/gtest.h>

#include "nv/file_bytes.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

// A kept file with three bytes, and the name a new one is written under first.
class SystemSharedFileAccessTest : public testing::Test {
  protected:
    void SetUp() override { WriteBytes(Utf8FromPath(kept_), {1, 2, 3}); }
    std::vector<uint8_t> Kept() const { return ReadBytes(Utf8FromPath(kept_)); }

    TempFolder folder_;
    SystemSharedFileAccess files_;
    // SetUp leaves this file uncreated, so a test has it missing unless it writes it. Both paths
    // need folder_ to be built before them.
    const std::filesystem::path fresh_ = folder_.Path() / "new.tmp";
    const std::filesystem::path kept_ = folder_.Path() / "kept.nvm";
};

TEST_F(SystemSharedFileAccessTest, AReplaceTakesTheNewBytesUnderTheOldName) {
    WriteBytes(Utf8FromPath(fresh_), {4, 5});
    EXPECT_FALSE(files_.FlushToDisk(fresh_));
    EXPECT_FALSE(files_.ReplaceDurably(fresh_, kept_));
    EXPECT_EQ(Kept(), (std::vector<uint8_t>{4, 5}));
    // The new file is moved, not copied, so its first name is gone.
    EXPECT_FALSE(std::filesystem::exists(fresh_));
}

TEST_F(SystemSharedFileAccessTest, AMissingFileIsAnErrorAndChangesNothing) {
    EXPECT_TRUE(files_.FlushToDisk(fresh_));
    EXPECT_TRUE(files_.ReplaceDurably(fresh_, kept_));
    EXPECT_EQ(Kept(), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace varnholt
