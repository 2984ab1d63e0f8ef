#include "platform/system_shared_file_access.h"

#include <gtest/gtest.h>

#include "nv/file_bytes.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

TEST(SystemSharedFileAccessTest, AReplaceTakesTheNewBytesUnderTheOldName) {
    TempFolder folder;
    SystemSharedFileAccess files;
    const std::filesystem::path from = folder.Path() / "new.tmp";
    const std::filesystem::path to = folder.Path() / "kept.nvm";
    WriteBytes(Utf8FromPath(to), {1, 2, 3});
    WriteBytes(Utf8FromPath(from), {4, 5});

    EXPECT_FALSE(files.FlushToDisk(from));
    EXPECT_FALSE(files.ReplaceDurably(from, to));
    EXPECT_EQ(ReadBytes(Utf8FromPath(to)), (std::vector<uint8_t>{4, 5}));
    EXPECT_FALSE(std::filesystem::exists(from));
}

TEST(SystemSharedFileAccessTest, AMissingFileIsAnErrorAndChangesNothing) {
    TempFolder folder;
    SystemSharedFileAccess files;
    const std::filesystem::path missing = folder.Path() / "missing.tmp";
    const std::filesystem::path to = folder.Path() / "kept.nvm";
    WriteBytes(Utf8FromPath(to), {1, 2, 3});

    EXPECT_TRUE(files.FlushToDisk(missing));
    EXPECT_TRUE(files.ReplaceDurably(missing, to));
    EXPECT_EQ(ReadBytes(Utf8FromPath(to)), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace varnholt
