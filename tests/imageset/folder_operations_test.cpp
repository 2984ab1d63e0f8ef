/*
 * Checks the two folder helpers against a real temporary folder that holds one folder and one
 * ordinary file. Both take UTF-8 text, so paths are put together as strings, which also allows
 * trailing separators and wildcards to be passed on exactly as written.
 */
#include "imageset/folder_operations.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/utf8_path.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

// preferred_separator is a wide character on Windows, hence the cast to build a narrow string.
const std::string kSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));

class FolderOperationsTest : public ::testing::Test {
  protected:
    FolderOperationsTest() {
        std::filesystem::create_directory(temp_.Path() / "folder");
        std::ofstream(temp_.Path() / "file.txt") << "x";
    }

    std::string Path(const std::string& name) const {
        return Utf8FromPath(temp_.Path()) + kSeparator + name;
    }

    TempFolder temp_;
};

TEST_F(FolderOperationsTest, DirectoryExistsLooksForThatExactEntry) {
    struct Case {
        const char* what;
        std::string path;
        bool exists;
    };
    // Despite the function's name an ordinary file counts as existing, so a true result does not
    // prove that files can be created below the path. The drive root is accepted by its form
    // alone, whether or not such a drive exists.
    const Case cases[] = {
        {"folder", Path("folder"), true},
        {"folder with a trailing separator", Path("folder") + kSeparator, true},
        {"ordinary file", Path("file.txt"), true},
        {"file with a trailing separator", Path("file.txt") + kSeparator, true},
        {"missing", Path("missing"), false},
        {"missing with a trailing separator", Path("missing") + kSeparator, false},
        {"a wildcard is a name, not a pattern", Path("*"), false},
        {"another wildcard", Path("fil?.txt"), false},
        {"empty text", "", false},
        {"drive root, never looked at", "Q:" + kSeparator, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DirectoryExists(c.path), c.exists) << c.what << ": " << c.path;
    }
}

TEST_F(FolderOperationsTest, EnsureDirectoryCreatesOneMissingLevel) {
    struct Case {
        const char* what;
        std::string path;
        bool result;
        bool folderAfterwards;
    };
    const Case cases[] = {
        {"missing level", Path("Logs"), true, true},
        {"name outside ASCII", Path("Loggar åäö ——"), true, true},
        {"already there", Path("folder"), true, true},
        {"an ordinary file counts as existing", Path("file.txt"), true, false},
        {"parent missing", Path("absent") + kSeparator + "Logs", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnsureDirectory(c.path), c.result) << c.what;
        // Looked at apart from the result, because the two differ for file.txt: the call succeeds,
        // yet no folder is there.
        EXPECT_EQ(std::filesystem::is_directory(PathFromUtf8(c.path)), c.folderAfterwards)
            << c.what;
    }
    // The failed case must not have created the missing parent on its way.
    EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "absent"));
}

}  // namespace
}  // namespace varnholt
