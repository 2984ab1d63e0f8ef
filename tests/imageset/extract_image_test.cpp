#include "imageset/extract_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "imageset/check_image_set.h"
#include "imageset/image_paths.h"
#include "imageset/image_set_table.h"
#include "imageset/remove_image_set.h"
#include "platform/memory_resource_source.h"
#include "platform/system_shared_file_access.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

std::vector<uint8_t> ReadExtractedFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Folders are listed along with files, so a leftover ".partial" entry shows up in the comparisons
// whichever kind it is.
std::set<std::string> Entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Distinct contents per resource, so that a file written from the wrong resource shows.
std::vector<uint8_t> ResourceBytes(int id) {
    // The length depends on the id too: id 164 gives 164 * 7 + 3 = 1151 bytes, beginning 164, 195.
    std::vector<uint8_t> bytes(static_cast<size_t>(id) * 7 + 3);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(id + i * 31);
    return bytes;
}

class ImageSetFolderTest : public ::testing::Test {
  protected:
    ImageSetFolderTest() {
        // The layout has a single folder level, the existing temporary folder, so InstallFolder()
        // leads to the same place as File().
        layout_ = {{Utf8FromPath(temp_.Path())}, "ResetUSB.lib"};
        for (const ImageSetEntry& entry : kFirmwareFiles) {
            resources_.Add(entry.resourceId, ResourceBytes(entry.resourceId));
        }
        resources_.Add(kCompanionLibraryResourceId, ResourceBytes(kCompanionLibraryResourceId));
    }

    std::filesystem::path File(const std::string& name) const { return temp_.Path() / name; }

    std::set<std::string> AllTenNames() const {
        std::set<std::string> names = {layout_.companionLibraryName};
        for (const ImageSetEntry& entry : kFirmwareFiles)
            names.insert(entry.fileName);
        return names;
    }

    TempFolder temp_;
    InstallLayout layout_;
    MemoryResourceSource resources_;
};

// The system's reason differs between systems; that there is one is what matters here.
testing::AssertionResult NamesFileFolderAndReason(const std::string& failure,
                                                  const std::string& fileName,
                                                  const std::string& folder) {
    // A failure reads "amss.mbn could not be written to <folder>: <reason>". The size comparison
    // below rejects a text that ends right after the colon and blank.
    const std::string named = fileName + " could not be written to " + folder + ": ";
    if (failure.starts_with(named) && failure.size() > named.size()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "\"" << failure << "\" does not begin \"" << named << "\" and a reason";
}

TEST_F(ImageSetFolderTest, ExtractionWritesEveryFileByteForByteOverEarlierFiles) {
    // An earlier run left longer files behind; they must be truncated, not overlaid.
    WriteFile(File("partition.mbn"), std::string(5000, 'x'));
    WriteFile(File("ResetUSB.lib"), std::string(5000, 'x'));

    EXPECT_EQ(ExtractImageSet(resources_, layout_), "");

    // Comparing the full set of names also shows that no temporary ".partial" file stays behind.
    EXPECT_EQ(Entries(temp_.Path()), AllTenNames());
    for (const ImageSetEntry& entry : kFirmwareFiles) {
        EXPECT_EQ(ReadExtractedFile(File(entry.fileName)), ResourceBytes(entry.resourceId))
            << entry.fileName;
    }
    EXPECT_EQ(ReadExtractedFile(File("ResetUSB.lib")), ResourceBytes(kCompanionLibraryResourceId));
}

TEST_F(ImageSetFolderTest, MissingResourceGivesZeroLengthFileThatThePreStartCheckRefuses) {
    SystemSharedFileAccess files;
    const ImageSetCheckInput line0 = {layout_.InstallFolder(), PhoneState::Answered, true};
    // The result is not looked at here, because the check on the next line stops the test if the
    // set is incomplete.
    ExtractImageSet(resources_, layout_);
    ASSERT_EQ(CheckImageSet(files, line0), "");

    MemoryResourceSource empty;
    // A resource that is not there does not count as a failed extraction: the result is empty and
    // the good file from before is replaced by one of zero bytes. It is the size rule of
    // CheckImageSet that then keeps the line from starting.
    EXPECT_EQ(ExtractImage(empty, layout_.InstallFolder(), 164, "amss.mbn"), "");

    EXPECT_EQ(std::filesystem::file_size(File("amss.mbn")), 0u);
    EXPECT_NE(CheckImageSet(files, line0), "");
}

// A write that fails half way keeps the earlier file: the POSIX tests' full disk.
TEST_F(ImageSetFolderTest, FailedExtractionLeavesNoPartialFile) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "amss.mbn" / "inside");

    const std::string folderText = Utf8FromPath(folder.Path());
    EXPECT_TRUE(NamesFileFolderAndReason(ExtractImage(resources_, folderText, 164, "amss.mbn"),
                                         "amss.mbn", folderText));
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"amss.mbn"});
}

TEST_F(ImageSetFolderTest, EveryFileThatCouldNotBeWrittenIsNamedWithItsFolder) {
    std::filesystem::create_directories(File("qcsbl.mbn") / "inside");
    std::filesystem::create_directories(File("ResetUSB.lib") / "inside");
    const std::string failures = ExtractImageSet(resources_, layout_);
    const size_t lineEnd = failures.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << failures;
    const std::string folder = layout_.InstallFolder();
    EXPECT_TRUE(NamesFileFolderAndReason(failures.substr(0, lineEnd), "qcsbl.mbn", folder));
    EXPECT_TRUE(NamesFileFolderAndReason(failures.substr(lineEnd + 1), "ResetUSB.lib", folder));
    EXPECT_EQ(Entries(temp_.Path()).size(), 10u);  // the eight others, and the two folders
}

TEST_F(ImageSetFolderTest, RemovalDeletesTheTenFilesUnloadingTheLibraryBeforeItsFile) {
    ExtractImageSet(resources_, layout_);
    std::filesystem::create_directory(File("Logs"));
    WriteFile(File("Channel1.nvm"), "kept");

    std::set<std::string> atUnload;
    // The callback takes the place of unloading the library and lists the folder at that moment:
    // the nine firmware files are already gone, while ResetUSB.lib is still on disk. Files that
    // are not part of the set survive the whole removal.
    RemoveImageSet(layout_, [&] { atUnload = Entries(temp_.Path()); });

    EXPECT_EQ(atUnload, (std::set<std::string>{"Channel1.nvm", "Logs", "ResetUSB.lib"}));
    EXPECT_EQ(Entries(temp_.Path()), (std::set<std::string>{"Channel1.nvm", "Logs"}));
}

TEST_F(ImageSetFolderTest, RemovalIgnoresMissingFilesAndFoldersOfTheSameName) {
    std::filesystem::create_directory(File("efs.mbn"));
    int unloads = 0;
    RemoveImageSet(layout_, [&] { ++unloads; });
    // The unload step runs once even though there is no library file to delete.
    EXPECT_EQ(unloads, 1);
    EXPECT_TRUE(std::filesystem::is_directory(File("efs.mbn")));
}

// Notes which bytes the extraction let go of.
class ReleaseRecordingSource : public MemoryResourceSource {
  public:
    // Keeps only views into the source's storage, not copies, so that the test can compare
    // addresses; they are valid while the source lives.
    void ReleasePages(std::span<const uint8_t> bytes) override { released.push_back(bytes); }
    std::vector<std::span<const uint8_t>> released;
};

// A large image is written in pieces, each released once written, so that its pages need not all
// be in memory at once; the file still holds every byte.
TEST(ExtractImageTest, ReleasesALargeImageInPiecesAsItIsWritten) {
    TempFolder temp;
    ReleaseRecordingSource source;
    // Five bytes more than 2 MiB, so that pieces of at most 1 MiB need a third one for the
    // remainder.
    std::vector<uint8_t> image(2 * 1024 * 1024 + 5);
    // i * 13 alone would repeat every 256 bytes; adding i / 4096 makes neighbouring blocks of 4096
    // bytes differ.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 13 + i / 4096);
    source.Add(170, image);
    ASSERT_EQ(ExtractImage(source, Utf8FromPath(temp.Path()), 170, "amss.mbn"), "");
    EXPECT_EQ(ReadExtractedFile(temp.Path() / "amss.mbn"), image);

    const std::span<const uint8_t> whole = *source.Find(170);
    ASSERT_EQ(source.released.size(), 3u);
    // Walks through the pieces by address: each must begin where the one before ended, and the
    // last must end with the image. A gap, an overlap or a change of order would fail.
    const uint8_t* next = whole.data();
    for (const auto& piece : source.released) {
        EXPECT_EQ(piece.data(), next);
        EXPECT_LE(piece.size(), 1024u * 1024u);
        next += piece.size();
    }
    EXPECT_EQ(next, whole.data() + whole.size());
}

}  // namespace
}  // namespace varnholt
