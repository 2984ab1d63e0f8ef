#include "platform/new_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "nv/file_bytes.h"
#include "platform/bounded_read.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

class NewFileTest : public testing::Test {
  protected:
    std::vector<std::string> FolderContents() const { return NamesIn(folder_.Path()); }

    TempFolder folder_;
    const fs::path target_ = folder_.Path() / "kept.nvm";
    const std::vector<uint8_t> bytes_ = {4, 5, 6};
};

TEST_F(NewFileTest, ACommittedFileReplacesTheOldOneAndLeavesNoTemporaryName) {
    WriteBytes(Utf8FromPath(target_), {1, 2, 3});
    EXPECT_FALSE(WriteNewFile(target_, bytes_, FileReaders::OwnerOnly));
    EXPECT_EQ(ReadBytes(Utf8FromPath(target_)), bytes_);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"kept.nvm"});
}

TEST_F(NewFileTest, AFileDroppedBeforeItsCommitChangesNothing) {
    WriteBytes(Utf8FromPath(target_), {1, 2, 3});
    {
        NewFile file(target_, FileReaders::Everyone);
        ASSERT_FALSE(file.OpenError());
        EXPECT_EQ(file.TemporaryPath().parent_path(), folder_.Path());
        EXPECT_FALSE(file.Write(bytes_));
    }
    EXPECT_EQ(ReadBytes(Utf8FromPath(target_)), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"kept.nvm"});
}

TEST_F(NewFileTest, EachFileTakesATemporaryNameOfItsOwnThatNobodyCanTellBeforehand) {
    NewFile first(target_, FileReaders::Everyone);
    NewFile second(target_, FileReaders::Everyone);
    const std::string name = Utf8FromPath(first.TemporaryPath().filename());
    EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
    EXPECT_TRUE(name.starts_with("kept.nvm.")) << name;
    EXPECT_TRUE(name.ends_with(".tmp")) << name;
    EXPECT_EQ(name.size(), std::string("kept.nvm.0123456789abcdef.tmp").size()) << name;
}

TEST_F(NewFileTest, OnlyTheLeftoversOfTheFilesOwnWritesAreRemoved) {
    const std::vector<std::string> removed = {"kept.nvm.0123456789abcdef.tmp", "kept.nvm.tmp"};
    const std::vector<std::string> kept = {"kept.nvm", "kept.nvm.0123456789abcdeg.tmp",
                                           "kept.nvm.0123456789abcdef.tmp.1",
                                           "other.nvm.0123456789abcdef.tmp", "kept.nvm.tmp2"};
    for (const auto& names : {removed, kept}) {
        for (const std::string& name : names) {
            WriteBytes(Utf8FromPath(folder_.Path() / name), {1});
        }
    }
    RemoveLeftoverTemporaries(target_);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderContents(), expected);
}

TEST_F(NewFileTest, AMissingFolderIsAnErrorOfEveryStepAndCreatesNothing) {
    NewFile file(folder_.Path() / "missing" / "kept.nvm", FileReaders::Everyone);
    EXPECT_EQ(file.OpenError(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(file.Write(bytes_), std::errc::no_such_file_or_directory);
    EXPECT_EQ(file.Commit(), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(FolderContents().empty());
}

TEST_F(NewFileTest, FoldersAreCreatedLevelByLevelAndAnExistingOneIsKept) {
    const fs::path folder = folder_.Path() / "a" / "b";
    EXPECT_FALSE(CreateFolders(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(CreateFolders(folder));
    WriteBytes(Utf8FromPath(folder_.Path() / "file"), {});
    EXPECT_TRUE(CreateFolders(folder_.Path() / "file"));
}

// The cases that every system has; the hostile ones (FIFOs, devices, loops) are the POSIX tests'.
TEST_F(NewFileTest, ABoundedReadTakesARegularFileUpToItsBoundOnly) {
    WriteBytes(Utf8FromPath(target_), bytes_);
    const struct {
        size_t bound;
        Excess excess;
        ReadRefusal refusal;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {.bound = 3, .excess = Excess::Refused, .refusal = ReadRefusal::None, .bytes = bytes_},
        {.bound = 100, .excess = Excess::Refused, .refusal = ReadRefusal::None, .bytes = bytes_},
        {.bound = 2, .excess = Excess::Refused, .refusal = ReadRefusal::TooLarge, .bytes = {}},
        {.bound = 2, .excess = Excess::LeftUnread, .refusal = ReadRefusal::None, .bytes = {4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        const FileRead read = ReadBoundedFile(target_, c.bound, Links::Followed, c.excess);
        EXPECT_EQ(read.refusal, c.refusal);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.size, 3u);
    }
    EXPECT_EQ(ReadBoundedFile(target_, 2).Reason(37152), "larger than 37,152 bytes");
}

TEST_F(NewFileTest, ABoundedReadNamesAFolderAndAMissingFile) {
    const FileRead folder = ReadBoundedFile(folder_.Path(), 100);
    EXPECT_EQ(folder.refusal, ReadRefusal::NotRegular);
    EXPECT_EQ(folder.Reason(100), "a folder, not a regular file");
    const FileRead missing = ReadBoundedFile(target_, 100);
    EXPECT_EQ(missing.refusal, ReadRefusal::Unopened);
    EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace varnholt
