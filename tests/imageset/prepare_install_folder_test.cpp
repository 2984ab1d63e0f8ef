/*
 * Runs the preparation of the install folder against temporary folders, with an exit object that
 * records instead of ending the process. Success gives true and no recorded exit; failure gives
 * false after one exit with kExitNoInstallFolder.
 */
#include "imageset/prepare_install_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/utf8_path.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

// Unlike a real exit, this one returns to its caller, so the code under test carries on after Exit
// and its false result can be checked as well.
class RecordingExit : public ProcessExit {
  public:
    void Exit(int exitCode, const std::string& reason) override {
        codes.push_back(exitCode);
        reasons.push_back(reason);
    }
    std::vector<int> codes;
    std::vector<std::string> reasons;
};

TEST(PrepareInstallFolderTest, CreatesEveryMissingLevelInTurn) {
    TempFolder temp;
    const std::string base = Utf8FromPath(temp.Path() / "Program Files");
    const std::string service = Utf8FromPath(temp.Path() / "Program Files" / "Windows Service");
    const std::string install =
        Utf8FromPath(temp.Path() / "Program Files" / "Windows Service" / "HOLLINnewversion");
    // Only the outermost level exists, which leaves two to be created, the outer before the inner.
    std::filesystem::create_directory(PathFromUtf8(base));
    RecordingExit exit;

    EXPECT_TRUE(PrepareInstallFolder({{base, service, install}, "ResetUSB.lib"}, exit));

    EXPECT_TRUE(exit.codes.empty());
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(install)));
}

TEST(PrepareInstallFolderTest, EndsTheProcessWhenALevelCannotBeCreated) {
    TempFolder temp;
    // A missing outer level that the layout does not name: the next level cannot be created.
    const std::string service = Utf8FromPath(temp.Path() / "missing" / "Windows Service");
    const std::string install =
        Utf8FromPath(temp.Path() / "missing" / "Windows Service" / "HOLLINnewversion");
    RecordingExit exit;

    EXPECT_FALSE(PrepareInstallFolder({{service, install}, "ResetUSB.lib"}, exit));

    EXPECT_EQ(exit.codes, std::vector<int>({kExitNoInstallFolder}));
    // The reason names the first level that failed, not the install folder at the end of the list.
    EXPECT_EQ(exit.reasons,
              std::vector<std::string>({"Cannot create the install folder " + service}));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "missing"));
}

TEST(PrepareInstallFolderTest, EndsTheProcessWhenTheImagePathsWouldNotFitTheLineRecord) {
    TempFolder temp;
    // The last name alone, at 240 characters, is longer than the 235 that leave room for the
    // longest image path, so the case holds wherever the temporary folder lies.
    const std::string install = Utf8FromPath(temp.Path() / std::string(240, 'n'));
    RecordingExit exit;

    EXPECT_FALSE(PrepareInstallFolder({{install}, "ResetUSB.lib"}, exit));

    EXPECT_EQ(exit.codes, std::vector<int>({kExitNoInstallFolder}));
}

}  // namespace
}  // namespace varnholt
