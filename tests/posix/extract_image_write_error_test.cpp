/*
 * Makes writing an extracted image fail in two real ways, by a file size limit and by a full
 * device, and checks that the error names the system's reason and that the folder ends up empty.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "imageset/extract_image.h"
#include "platform/memory_resource_source.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

// A file size limit makes the write itself fail half way, as a full disk would.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process; once it is ignored, the write fails with "File too
        // large" instead.
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Lowers the soft limit alone, so the destructor may raise it again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
    }

  private:
    rlimit saved_{};
    void (*savedHandler_)(int);
};

TEST(ExtractImageWriteErrorTest, HalfWrittenImageLeavesNoFileBehind) {
    TempFolder folder;
    MemoryResourceSource resources;
    resources.Add(164, std::vector<uint8_t>(256 * 1024, 0x5A));
    std::string failure;
    {
        // The limit ends with this block, before the checks run. The image has 256 KiB, so the
        // write stops after a quarter.
        FileSizeLimit limit(64 * 1024);
        failure = ExtractImage(resources, folder.Path().string(), 164, "amss.mbn");
    }
    EXPECT_EQ(failure,
              "amss.mbn could not be written to " + folder.Path().string() + ": File too large");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// /dev/full stands where the image is written first, as a disk with no space left.
TEST(ExtractImageWriteErrorTest, AFullDiskIsNamedAsTheReason) {
    TempFolder folder;
    MemoryResourceSource resources;
    resources.Add(164, std::vector<uint8_t>(256 * 1024, 0x5A));
    // Writing through the link reaches the full device, and the empty folder below shows that the
    // link itself is removed.
    std::filesystem::create_symlink("/dev/full", folder.Path() / "amss.mbn.partial");

    EXPECT_EQ(
        ExtractImage(resources, folder.Path().string(), 164, "amss.mbn"),
        "amss.mbn could not be written to " + folder.Path().string() + ": No space left on device");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

}  // namespace
}  // namespace varnholt
