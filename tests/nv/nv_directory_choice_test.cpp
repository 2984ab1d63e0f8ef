/*
 * Checks that one folder choice reaches the NV directory and backup path of every line, or of
 * none. A scripted browser stands in for the dialog, and each line starts with its own "beforeN"
 * directory, so an unwanted change to any line shows.
 */
#include "nv/nv_directory_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "nv/nv_backup_file.h"
#include "platform/memory_registry.h"
#include "platform/virtual_clock.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"

namespace varnholt {
namespace {

class ScriptedBrowser : public FolderBrowser {
  public:
    std::optional<std::string> ChooseFolder(const std::string& title) override {
        titles.push_back(title);
        return answer;
    }
    std::optional<std::string> answer;
    std::vector<std::string> titles;
};

class ChooseNvDirectoryTest : public testing::Test {
  protected:
    ChooseNvDirectoryTest() {
        for (int line = 0; line < kLineCount; ++line) {
            std::string before = "before" + std::to_string(line);
            // Only the characters are copied, without a terminator, so reading them back as a
            // string relies on the byte behind them being zero.
            std::copy(before.begin(), before.end(), bench_.Line(line).Record().nvDirectory);
        }
    }

    std::string Directory(int line) { return bench_.Line(line).Record().nvDirectory; }
    std::string BackupFile(int line) { return bench_.Line(line).Record().nvBackupFilePath; }

    // The order matters: each object takes references to those above it, so they must be built
    // first and destroyed last.
    VirtualClock clock_;
    MemoryRegistry registry_;
    sim::ModemBus bus_{clock_, registry_};
    sim::InProcessSerialFactory devices_{bus_};
    Workbench bench_{clock_, registry_, devices_, ServiceCode{}};
    ScriptedBrowser browser_;
};

TEST_F(ChooseNvDirectoryTest, StoresTheChosenFolderUnchangedForEveryLine) {
    // The percent signs would be swallowed or replaced if the folder were ever used as a format
    // string.
    browser_.answer = "D:\\nv 100%s %d";
    EXPECT_EQ(ChooseNvDirectory(browser_, bench_), NvDirectoryChoice::Chosen);
    EXPECT_EQ(browser_.titles, std::vector<std::string>{"Please choose the NV directory"});
    for (int line = 0; line < kLineCount; ++line) {
        EXPECT_EQ(Directory(line), "D:\\nv 100%s %d");
        EXPECT_EQ(BackupFile(line), NvBackupFilePath("D:\\nv 100%s %d", line));
    }
}

TEST_F(ChooseNvDirectoryTest, ChangesNothingWhenCancelledOrTooLong) {
    struct Case {
        std::optional<std::string> answer;
        NvDirectoryChoice choice;
    };
    // "\Channel1.nvm" adds 13 characters: 247 + 13 = 260 is refused, while 246 + 13 = 259 below
    // still fits.
    const Case cases[] = {
        {std::nullopt, NvDirectoryChoice::Cancelled},
        {std::string(256, 'd'), NvDirectoryChoice::TooLong},
        {std::string(247, 'd'), NvDirectoryChoice::TooLong},  // "\Channel1.nvm" overflows
    };
    for (const Case& c : cases) {
        browser_.answer = c.answer;
        EXPECT_EQ(ChooseNvDirectory(browser_, bench_), c.choice);
        for (int line = 0; line < kLineCount; ++line) {
            EXPECT_EQ(Directory(line), "before" + std::to_string(line));
            EXPECT_EQ(BackupFile(line), "");
        }
    }
    // Comes last because it overwrites the "before" directories that the refused cases are
    // compared with.
    browser_.answer = std::string(246, 'd');
    EXPECT_EQ(ChooseNvDirectory(browser_, bench_), NvDirectoryChoice::Chosen);
    EXPECT_EQ(BackupFile(7).size(), 259u);
}

}  // namespace
}  // namespace varnholt
