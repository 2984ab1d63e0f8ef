#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_folder.h"
#include "upgrade/upgrade_journal.h"

namespace varnholt {
namespace {

const std::string kSha(64, 'a');

const UpgradeJournal kJournal{.line = 2,
                              .esn = 0x80A1B2C3,
                              .imei = "356938035643809",
                              .usbPlace = "1-1.3",
                              .backupPath = "/data/nv folder/Channel3.nvm",
                              .backupSha256 = kSha,
                              .phase = JournalPhase::Restarted};

const std::string kJournalText =
    "varnholt upgrade journal 1\n"
    "line 3\n"
    "esn 80a1b2c3\n"
    "imei 356938035643809\n"
    "usb 1-1.3\n"
    "backup /data/nv folder/Channel3.nvm\n"
    "sha256 " +
    kSha +
    "\n"
    "phase restarted\n"
    "end\n";

TEST(UpgradeJournalTest, ReadsBackWhatItWrites) {
    EXPECT_EQ(EncodeJournal(kJournal), kJournalText);
    std::string problem;
    EXPECT_EQ(DecodeJournal(kJournalText, problem), kJournal) << problem;

    UpgradeJournal unknown = kJournal;
    unknown.esn.reset();
    unknown.imei.reset();
    unknown.usbPlace.clear();
    EXPECT_EQ(DecodeJournal(EncodeJournal(unknown), problem), unknown) << problem;
}

std::string Replaced(const std::string& from, const std::string& to) {
    std::string text = kJournalText;
    text.replace(text.find(from), from.size(), to);
    return text;
}

struct DamagedCase {
    const char* name;
    std::string text;
    std::string problem;
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedJournalTest : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedJournalTest, IsNamedAndNotTrusted) {
    std::string problem;
    EXPECT_EQ(DecodeJournal(GetParam().text, problem), std::nullopt);
    EXPECT_EQ(problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedJournalTest,
    testing::Values(
        DamagedCase{"Empty", "", "it is not an upgrade journal of this version"},
        DamagedCase{"LaterVersion", Replaced("journal 1", "journal 2"),
                    "it is not an upgrade journal of this version"},
        DamagedCase{"CutOff", kJournalText.substr(0, kJournalText.size() - 4),
                    "it is cut off before its end"},
        DamagedCase{"TextAfterItsEnd", kJournalText + "phase closed\n", "text follows its end"},
        DamagedCase{"FieldTwice", Replaced("usb 1-1.3\n", "usb 1-1.3\nusb 1-1.4\n"),
                    "the line \"usb 1-1.4\" is not one of its fields"},
        DamagedCase{"FieldMissing", Replaced("imei 356938035643809\n", ""),
                    "its field imei is missing"},
        DamagedCase{"FieldOfAnotherVersion", Replaced("end\n", "extra 1\nend\n"),
                    "it holds fields of another version"},
        DamagedCase{"UnknownPhase", Replaced("restarted", "flashing"),
                    "a field holds a value no journal has"},
        DamagedCase{"LineOutOfRange", Replaced("line 3", "line 9"),
                    "a field holds a value no journal has"},
        DamagedCase{"ShortDigest", Replaced(kSha, "abc"), "a field holds a value no journal has"}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

TEST(UpgradeJournalTest, OnlyARunCutBetweenTheEraseAndTheRestoredItemsIsLeftToARerun) {
    for (JournalPhase phase :
         {JournalPhase::BackupComplete, JournalPhase::DownloadModeEntered, JournalPhase::EfsErased,
          JournalPhase::ImagesWritten, JournalPhase::Restarted, JournalPhase::RestoreBegun,
          JournalPhase::RestoreComplete, JournalPhase::Closed}) {
        const bool cut = phase >= JournalPhase::EfsErased && phase <= JournalPhase::RestoreBegun;
        UpgradeJournal journal = kJournal;
        journal.phase = phase;
        EXPECT_EQ(CutMidUpgrade(journal), cut) << static_cast<int>(phase);
    }
}

TEST(UpgradeJournalTest, FilesAreReplacedWholeAndReadWithABound) {
    TempFolder temp;
    const std::string path = JournalPathFor((temp.Path() / "Channel3.nvm").string());
    EXPECT_EQ(std::filesystem::path(path).filename(), "Channel3.journal");
    EXPECT_EQ(ReadJournalFile(path).journal, std::nullopt);
    EXPECT_EQ(ReadJournalFile(path).problem, "");

    ASSERT_EQ(WriteJournalFile(path, kJournal), "");
    UpgradeJournal closed = kJournal;
    closed.phase = JournalPhase::Closed;
    ASSERT_EQ(WriteJournalFile(path, closed), "");
    EXPECT_EQ(ReadJournalFile(path).journal, closed);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);

    UpgradeJournal broken = kJournal;
    broken.backupPath = "a\nphase closed";
    EXPECT_NE(WriteJournalFile(path, broken), "");
    EXPECT_EQ(ReadJournalFile(path).journal, closed);

    std::ofstream(path, std::ios::binary) << std::string(9000, 'x');
    EXPECT_EQ(ReadJournalFile(path).problem, "larger than 8,192 bytes");
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_EQ(ReadJournalFile(path).problem, "a folder, not a regular file");
}

}  // namespace
}  // namespace varnholt
