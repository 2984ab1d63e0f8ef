#include <gtest/gtest.h>

#include "imageset/extract_image.h"
#include "nv/file_bytes.h"
#include "platform/memory_resource_source.h"
#include "posix/file_size_limit.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

TEST(ExtractImageWriteErrorTest, HalfWrittenImageLeavesNoFileBehindAndKeepsTheEarlierOne) {
    TempFolder folder;
    MemoryResourceSource resources;
    resources.Add(164, std::vector<uint8_t>(256 * 1024, 0x5A));
    const std::string earlier = Utf8FromPath(folder.Path() / "amss.mbn");
    WriteBytes(earlier, {'e', 'a', 'r', 'l', 'y'});
    std::string failure;
    {
        FileSizeLimit limit(64 * 1024);
        failure = ExtractImage(resources, folder.Path().string(), 164, "amss.mbn");
    }
    EXPECT_EQ(failure,
              "amss.mbn could not be written to " + folder.Path().string() + ": File too large");
    EXPECT_EQ(ReadBytes(earlier), (std::vector<uint8_t>{'e', 'a', 'r', 'l', 'y'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

}  // namespace
}  // namespace varnholt
