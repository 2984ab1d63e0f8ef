#include "imageset/check_image_set.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/system_shared_file_access.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

constexpr const char* kImageSet[] = {
    "partition.mbn", "qcsblhd_cfgdata.mbn", "qcsbl.mbn", "oemsblhd.mbn",
    "oemsbl.mbn",    "amsshd.mbn",          "amss.mbn",  "efs.mbn",
};

constexpr int kMissing = -1;
constexpr int kFolder = -2;

class CheckImageSetTest : public ::testing::Test {
  protected:
    // A complete set of two-byte images, without armprg.bin, in a folder whose name is not ASCII.
    CheckImageSetTest() : folder_(temp_.Path() / u8"Bilder åäö") {
        std::filesystem::create_directory(folder_);
        for (const char* name : kImageSet)
            Resize(name, 2);
    }

    void Resize(const std::string& name, int size) {
        const std::filesystem::path path = folder_ / name;
        std::filesystem::remove(path);
        if (size == kFolder)
            std::filesystem::create_directory(path);
        else if (size != kMissing)
            std::ofstream(path, std::ios::binary) << std::string(static_cast<size_t>(size), 'x');
    }

    ImageSetCheckInput Ready() const { return {Utf8FromPath(folder_), PhoneState::Answered, true}; }

    SystemSharedFileAccess files_;
    TempFolder temp_;
    std::filesystem::path folder_;
};

TEST_F(CheckImageSetTest, RefusesWithoutFolderOrModem) {
    EXPECT_TRUE(CheckImageSet(files_, Ready()));

    struct Case {
        const char* what;
        std::string folder;
        PhoneState phoneState;
    };
    const Case cases[] = {
        {"empty image folder", "", PhoneState::Answered},
        {"no modem answers", Utf8FromPath(folder_), PhoneState::NoPhone},
        {"no DIAG port", Utf8FromPath(folder_), PhoneState::NoDiagPort},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(CheckImageSet(files_, {c.folder, c.phoneState, true})) << c.what;
    }
}

TEST_F(CheckImageSetTest, EveryImageMustOpenAndHoldTwoBytes) {
    struct Case {
        const char* what;
        const char* name;
        int size;
        bool checkEfs;
        bool accepted;
    };
    const Case cases[] = {
        {"empty partition table", "partition.mbn", 0, true, false},
        {"one-byte partition table", "partition.mbn", 1, true, false},
        {"three-byte partition table", "partition.mbn", 3, true, true},
        {"first image missing", "partition.mbn", kMissing, true, false},
        {"last listed image missing", "amss.mbn", kMissing, true, false},
        {"image is a folder", "qcsbl.mbn", kFolder, true, false},
        {"efs.mbn missing, checked", "efs.mbn", kMissing, true, false},
        {"efs.mbn empty, checked", "efs.mbn", 0, true, false},
        {"efs.mbn missing, not checked", "efs.mbn", kMissing, false, true},
    };
    for (const Case& c : cases) {
        Resize(c.name, c.size);
        ImageSetCheckInput input = Ready();
        input.checkEfs = c.checkEfs;
        EXPECT_EQ(CheckImageSet(files_, input), c.accepted) << c.what;
        Resize(c.name, 2);
    }
}

TEST_F(CheckImageSetTest, RefusesAnImageThatIsBeingWritten) {
    if (std::filesystem::path::preferred_separator == '/')
        GTEST_SKIP() << "POSIX has no mandatory share modes";
    std::ofstream writer(folder_ / "oemsbl.mbn", std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer);
    EXPECT_FALSE(CheckImageSet(files_, Ready()));
    writer.close();
    EXPECT_TRUE(CheckImageSet(files_, Ready()));
}

}  // namespace
}  // namespace varnholt
