#include <gtest/gtest.h>

#include <filesystem>

#include "nv/file_bytes.h"
#include "nv/file_error.h"
#include "nv/nv_backup_file.h"
#include "nv/nv_item_list.h"
#include "posix/file_size_limit.h"
#include "support/fixed_local_time.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

TEST(NvBackupDiskFullTest, ABackupThatRunsOutOfSpaceSaysTheDiskIsFullAndKeepsTheEarlierOne) {
    TempFolder folder;
    FixedLocalTime time;
    NvBackupFileStore store(time);
    const std::string path = FileIn(folder.Path(), "Channel1.nvm");
    const std::vector<uint8_t> earlier(kNvBackupFileSize, 0x5A);
    WriteBytes(path, earlier);

    try {
        FileSizeLimit limit(4096);
        store.Write(path, *NewNvBackupRecords());
        FAIL() << "the write succeeded";
    } catch (const FileException& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::DiskFull);
        EXPECT_EQ(error.FileName(), path);
    }
    EXPECT_EQ(ReadBytes(path), earlier);
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"Channel1.nvm"});
}

}  // namespace
}  // namespace varnholt
