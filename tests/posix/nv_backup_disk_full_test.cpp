/*
 * Makes NvBackupFileStore fail while it copies the earlier backup, then checks the error's cause
 * and file name, the earlier backup's bytes and what is left in the folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "nv/file_bytes.h"
#include "nv/file_error.h"
#include "nv/nv_backup_file.h"
#include "nv/nv_item_list.h"
#include "platform/system_shared_file_access.h"
#include "support/fixed_local_time.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

// The copy of the earlier backup runs into a full disk: /dev/full stands where the copy is
// written first.
TEST(NvBackupDiskFullTest, ACopyOfTheEarlierBackupThatRunsOutOfSpaceSaysTheDiskIsFull) {
    TempFolder folder;
    FixedLocalTime time;
    SystemSharedFileAccess files;
    NvBackupFileStore store(time, files);
    const std::string path = FileIn(folder.Path(), "Channel1.nvm");
    const std::vector<uint8_t> earlier(kNvBackupFileSize, 0x5A);
    WriteBytes(path, earlier);
    // Every write to /dev/full fails with "no space left". The link's name has to match the time
    // stamp that FixedLocalTime gives the copy, or the store would write to an ordinary file
    // instead.
    fs::create_symlink("/dev/full", folder.Path() / "Channel1-20080927-140503.nvm.tmp");

    try {
        store.Write(path, *NewNvBackupRecords());
        FAIL() << "the write succeeded";
    } catch (const FileException& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::DiskFull);
        EXPECT_EQ(error.FileName(), path);
    }
    EXPECT_EQ(ReadBytes(path), earlier);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        left.push_back(Utf8FromPath(entry.path().filename()));
    }
    // The planted link has to be gone too: the failed copy is cleaned up under its temporary name.
    EXPECT_EQ(left, std::vector<std::string>{"Channel1.nvm"});
}

}  // namespace
}  // namespace varnholt
