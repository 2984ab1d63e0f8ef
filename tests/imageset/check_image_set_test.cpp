/*
 * Builds a real folder of tiny image files and runs the check that precedes a start, comparing the
 * text it returns: an empty string accepts the line, other text is the refusal shown for it. The
 * fixture lays down a set that passes, and the tests then change one file or one input field at a
 * time. Cases that share the folder restore the changed file before the next one runs, so that a
 * refusal belongs to the case at hand.
 */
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

// Negative values cannot be file lengths, so Resize can take them in place of a size to ask for no
// entry, or for a folder under the image's name.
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

    // Whatever holds the name is removed first, so that a file can become a folder and turn back
    // again. remove deletes a folder only when it is empty, which holds for the ones created here.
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
    // Must stay declared before folder_, whose initializer reads temp_.Path().
    TempFolder temp_;
    std::filesystem::path folder_;
};

TEST_F(CheckImageSetTest, RefusesWithoutFolderOrModem) {
    // The unchanged set is accepted first; without this, the refusals below could come from a
    // fault in the set itself.
    EXPECT_EQ(CheckImageSet(files_, Ready()), "");

    struct Case {
        const char* what;
        std::string folder;
        PhoneState phoneState;
        const char* refusal;
    };
    const Case cases[] = {
        {"empty image folder", "", PhoneState::Answered, "the line has no image folder"},
        {"no modem answers", Utf8FromPath(folder_), PhoneState::NoPhone,
         "no modem has answered on the line's DIAG port"},
        {"no DIAG port", Utf8FromPath(folder_), PhoneState::NoDiagPort,
         "no modem has answered on the line's DIAG port"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckImageSet(files_, {c.folder, c.phoneState, true}), c.refusal) << c.what;
    }
}

TEST_F(CheckImageSetTest, EveryImageMustOpenAndHoldTwoBytes) {
    struct Case {
        const char* what;
        const char* name;
        int size;
        bool checkEfs;
        // After the image's name and its folder; empty when the line is accepted.
        const char* refusal;
    };
    // Kept in a named string because the cases hold only its c_str() pointer, which must stay
    // valid until the loop ends.
    const std::string unopened =
        " cannot be opened: it is missing, or another program is writing it";
    const Case cases[] = {
        {"empty partition table", "partition.mbn", 0, true, " holds 0 bytes, fewer than 2"},
        {"one-byte partition table", "partition.mbn", 1, true, " holds 1 bytes, fewer than 2"},
        {"three-byte partition table", "partition.mbn", 3, true, ""},
        {"first image missing", "partition.mbn", kMissing, true, unopened.c_str()},
        {"last listed image missing", "amss.mbn", kMissing, true, unopened.c_str()},
        {"image is a folder", "qcsbl.mbn", kFolder, true, unopened.c_str()},
        {"efs.mbn missing, checked", "efs.mbn", kMissing, true, unopened.c_str()},
        {"efs.mbn empty, checked", "efs.mbn", 0, true, " holds 0 bytes, fewer than 2"},
        {"efs.mbn missing, not checked", "efs.mbn", kMissing, false, ""},
    };
    for (const Case& c : cases) {
        Resize(c.name, c.size);
        ImageSetCheckInput input = Ready();
        input.checkEfs = c.checkEfs;
        // For the one-byte partition table this gives "partition.mbn in <folder> holds 1 bytes,
        // fewer than 2". The wording has no singular form.
        const std::string refusal =
            *c.refusal == '\0' ? ""
                               : c.name + std::string(" in ") + Utf8FromPath(folder_) + c.refusal;
        EXPECT_EQ(CheckImageSet(files_, input), refusal) << c.what;
        // Also replaces the folder of the kFolder case by a file. Left as it was, this image would
        // have the next case refused for the wrong reason.
        Resize(c.name, 2);
    }
}

TEST_F(CheckImageSetTest, RefusesAnImageThatIsBeingWritten) {
    if (std::filesystem::path::preferred_separator == '/')
        GTEST_SKIP() << "POSIX has no mandatory share modes";
    // Append mode leaves the two bytes in place, so the open writer is the only thing that differs
    // from an accepted set.
    std::ofstream writer(folder_ / "oemsbl.mbn", std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer);
    EXPECT_NE(CheckImageSet(files_, Ready()), "");
    writer.close();
    EXPECT_EQ(CheckImageSet(files_, Ready()), "");
}

}  // namespace
}  // namespace varnholt
