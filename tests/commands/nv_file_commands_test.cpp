#include "commands/nv_file_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "nv/file_bytes.h"
#include "nv/nv_backup_contents.h"
#include "nv/nv_item_list.h"
#include "nv/sim_backup_records.h"
#include "support/fixed_local_time.h"
#include "support/temp_folder.h"
#include "support/text_lines.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

constexpr char kImei[] = "356938035643809";
const bool kWindows = fs::path::preferred_separator == '\\';
constexpr uint32_t kEsn = 0x80A1B2C3;

struct Output {
    int code;
    std::string out;
    std::string err;
};

class NvFileCommandsTest : public testing::Test {
  protected:
    std::string Write(const std::string& name, const NvBackupRecords& records) {
        const std::string path = FileIn(folder_.Path(), name);
        WriteBytes(path, EncodeNvBackupRecords(records));
        return path;
    }
    std::string WriteRaw(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = FileIn(folder_.Path(), name);
        WriteBytes(path, bytes);
        return path;
    }

    template <typename Command>
    Output Run(Command command) {
        std::ostringstream out, err;
        const int code = command(out, err);
        return {code, out.str(), err.str()};
    }
    Output Show(const std::string& path, bool json = false) {
        return Run([&](auto& out, auto& err) { return ShowNvFile(store_, path, json, out, err); });
    }
    Output Diff(const std::string& a, const std::string& b) {
        return Run([&](auto& out, auto& err) { return DiffNvFiles(store_, a, b, out, err); });
    }
    Output Check(const std::string& path) {
        return Run([&](auto& out, auto& err) { return CheckNvFile(store_, path, out, err); });
    }
    Output List(const std::string& folder) {
        return Run([&](auto& out, auto& err) { return ListNvFiles(store_, folder, out, err); });
    }

    std::vector<std::string> FolderContents() const { return NamesIn(folder_.Path()); }

    TempFolder folder_;
    FixedLocalTime time_;
    NvBackupFileStore store_{time_};
    const NvBackupRecords healthy_ = BackupRecordsOf(sim::DefaultNvStore(kImei, kEsn));
};

TEST_F(NvFileCommandsTest, ShowGivesTheIdentityCountsAndEveryRecord) {
    const std::string path = Write("Channel1.nvm", healthy_);
    const Output shown = Show(path);
    ASSERT_EQ(shown.code, kNvCommandOk) << shown.err;
    EXPECT_EQ(shown.err, "");
    const std::vector<std::string> lines = TextLines(shown.out);
    ASSERT_EQ(lines.size(), 6u + kNvItemListSize);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{
                  "File: " + path, "Identity: IMEI 356938035643809, ESN 80a1b2c3",
                  "Items: 715: 710 read, 5 inactive, 0 failed",
                  "End marker: item 8000 at position 715", "Length: 98328 bytes, right"}));
    EXPECT_EQ(lines[6], "       0     0  done           c3b2a180");
    EXPECT_EQ(lines[6 + 5], "       5   453  inactive       ");
    EXPECT_EQ(lines.back(), "     714   550  done           083a65390853468390");
}

TEST_F(NvFileCommandsTest, ShowNamesFailedReadsAndAMissingEndMarker) {
    NvBackupRecords records = healthy_;
    records[1] = {22, {}, NV_RWOPFAILED_S};
    records[2] = {90, {}, NV_BADPARM_S};
    records[715] = {};
    for (size_t i = 715; i < kNvRecordCount; ++i) {
        records[i].item = 7999;
    }
    const Output shown = Show(Write("Channel1.nvm", records));
    ASSERT_EQ(shown.code, kNvCommandOk) << shown.err;
    const std::vector<std::string> lines = TextLines(shown.out);
    EXPECT_EQ(lines[2], "Items: 723: 716 read, 5 inactive, 2 failed");
    EXPECT_EQ(lines[3], "End marker: none, the items run to the last record");
    EXPECT_EQ(lines[6 + 1], "       1    22  no answer      ");
    EXPECT_EQ(lines[6 + 2], "       2    90  bad parameter  ");
}

TEST_F(NvFileCommandsTest, ShowAsJsonHoldsEveryRecordWithItsWholeData) {
    const Output shown = Show(Write("Channel1.nvm", healthy_), true);
    ASSERT_EQ(shown.code, kNvCommandOk) << shown.err;
    EXPECT_NE(shown.out.find("\"imei\": \"356938035643809\",\n  \"esn\": \"80a1b2c3\""),
              std::string::npos);
    EXPECT_NE(shown.out.find("{\"position\": 714, \"item\": 550, \"status\": 0, \"statusName\": "
                             "\"done\", \"data\": \"083a65390853468390" +
                             std::string(2 * (128 - 9), '0') + "\"}\n  ]\n}\n"),
              std::string::npos);
}

// Every command refuses what is no NV backup file in one line, and writes nothing.
TEST_F(NvFileCommandsTest, BadInputGetsOneLineAndNothingIsWritten) {
    std::vector<uint8_t> random(kNvBackupFileSize);
    uint32_t state = 12345;
    for (uint8_t& byte : random) {
        state = state * 1103515245 + 12345;
        byte = static_cast<uint8_t>(state >> 16);
    }
    const std::string good = Write("good.nvm", healthy_);
    fs::create_directory(folder_.Path() / "folder.nvm");
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {WriteRaw("short.nvm", std::vector<uint8_t>(kNvBackupFileSize - 1)),
         "98327 bytes, not an NV backup file (those have 98328)"},
        {WriteRaw("long.nvm", std::vector<uint8_t>(kNvBackupFileSize + 1)), "98329 bytes"},
        {FileIn(folder_.Path(), "folder.nvm"), "a folder, not an NV backup file"},
        {WriteRaw("random.nvm", random), "not an NV backup file: record "},
        {FileIn(folder_.Path(), "missing.nvm"), "no such file"},
    };
    const std::vector<std::string> before = FolderContents();
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.path);
        for (const Output& output : {Show(bad.path), Show(bad.path, true), Check(bad.path),
                                     Diff(good, bad.path), Diff(bad.path, good)}) {
            EXPECT_EQ(output.code, kNvCommandBadInput);
            EXPECT_EQ(output.out, "");
            EXPECT_EQ(TextLines(output.err).size(), 1u);
            EXPECT_NE(output.err.find(bad.path + ": " + bad.says), std::string::npos) << output.err;
        }
    }
    EXPECT_EQ(FolderContents(), before);
}

TEST_F(NvFileCommandsTest, ListNamesWhatStandsWhereAFolderWasAsked) {
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {FileIn(folder_.Path(), "missing"), "no such folder"},
        {Write("Channel1.nvm", healthy_), "a file, not a folder"},
    };
    for (const auto& c : cases) {
        const Output list = List(c.path);
        EXPECT_EQ(list.code, kNvCommandBadInput);
        EXPECT_EQ(list.out, "");
        EXPECT_EQ(list.err.rfind(c.path + ": " + c.says, 0), 0u) << list.err;
    }
}

TEST_F(NvFileCommandsTest, ALoopOfSymbolicLinksIsNamedAsSuch) {
    if (kWindows) {
        GTEST_SKIP() << "no symbolic links without special rights";
    }
    const std::string loop = FileIn(folder_.Path(), "loop.nvm");
    fs::create_symlink("loop.nvm", PathFromUtf8(loop));
    for (const Output& output : {Show(loop), Check(loop), List(loop)}) {
        EXPECT_EQ(output.code, kNvCommandBadInput);
        EXPECT_EQ(output.err, loop + ": a loop of symbolic links, nothing at its end\n");
    }
}

// The backup keeps whatever status the modem answered with, so the tools must show any status.
TEST_F(NvFileCommandsTest, AStatusTheToolsDoNotKnowIsShownAsItsNumber) {
    NvBackupRecords records = healthy_;
    records[2] = {90, {}, 11};
    const std::string path = Write("Channel1.nvm", records);

    const Output shown = Show(path);
    ASSERT_EQ(shown.code, kNvCommandOk) << shown.err;
    EXPECT_EQ(TextLines(shown.out)[6 + 2], "       2    90  status 11      ");
    EXPECT_NE(Show(path, true)
                  .out.find("{\"position\": 2, \"item\": 90, \"status\": 11, "
                            "\"statusName\": \"status 11\""),
              std::string::npos);
    EXPECT_EQ(Check(path).code, kNvCommandOk);
    EXPECT_EQ(Diff(path, Write("other.nvm", healthy_)).code, kNvCommandFound);
    EXPECT_NE(List(Utf8FromPath(folder_.Path())).out.find("Channel1.nvm  (709 items read)"),
              std::string::npos);
}

// A name from the disk can hold any bytes: they never reach the terminal raw nor break the JSON.
TEST_F(NvFileCommandsTest, NamesThatAreNoTextAreShownEscaped) {
    if (kWindows) {
        GTEST_SKIP() << "Windows names are UTF-16 without control characters";
    }
    const std::string name = "Channel1\xff\x1b[2J.nvm";
    const std::string shownName = "Channel1\\xff\\x1b[2J.nvm";
    const std::string path = Write(name, healthy_);

    const Output json = Show(path, true);
    ASSERT_EQ(json.code, kNvCommandOk) << json.err;
    EXPECT_NE(json.out.find("/Channel1\\\\xff\\\\x1b[2J.nvm\",\n"), std::string::npos) << json.out;
    const Output list = List(Utf8FromPath(folder_.Path()));
    EXPECT_NE(list.out.find("  " + shownName + "  (710 items read)"), std::string::npos)
        << list.out;
    for (const Output& output : {json, list, Show(path), Check(path)}) {
        EXPECT_EQ(output.out.find('\x1b'), std::string::npos);
        EXPECT_EQ(output.out.find('\xff'), std::string::npos);
    }
}

TEST_F(NvFileCommandsTest, DiffListsOnlyTheItemsThatDiffer) {
    const std::string a = Write("a.nvm", healthy_);
    EXPECT_EQ(Diff(a, Write("same.nvm", healthy_)).code, kNvCommandOk);
    EXPECT_EQ(TextLines(Diff(a, a).out).back(), "The files hold the same items.");

    NvBackupRecords other = BackupRecordsOf(sim::DefaultNvStore("490154203237518", kEsn));
    other[440].status = NV_NOTACTIVE_S;  // item 2725 the second time
    other[440].data = {};
    const Output diff = Diff(a, Write("b.nvm", other));
    EXPECT_EQ(diff.code, kNvCommandFound);
    EXPECT_EQ(TextLines(diff.out),
              (std::vector<std::string>{
                  "A: " + a + " (IMEI 356938035643809, ESN 80a1b2c3)",
                  "B: " + FileIn(folder_.Path(), "b.nvm") + " (IMEI 490154203237518, ESN 80a1b2c3)",
                  "item 2725 (again)",
                  "  A position 440, done: " + NvDataHex(healthy_[440].data, false),
                  "  B position 440, inactive: ",
                  "item 550",
                  "  A position 714, done: 083a65390853468390",
                  "  B position 714, done: 084a09512430325781",
                  "2 items differ.",
              }));
}

TEST_F(NvFileCommandsTest, DiffMatchesItemsOfFilesInAnotherOrder) {
    NvBackupRecords reordered = healthy_;
    std::swap(reordered[1], reordered[2]);
    reordered[3].item = 7;  // item 141 gone, item 7 new
    const Output diff = Diff(Write("a.nvm", healthy_), Write("b.nvm", reordered));
    EXPECT_EQ(diff.code, kNvCommandFound);
    const std::vector<std::string> lines = TextLines(diff.out);
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 2, lines.end()),
        (std::vector<std::string>{
            "item 141", "  A position 3, done: " + NvDataHex(healthy_[3].data, false),
            "  B (not in the file)", "item 7", "  A (not in the file)",
            "  B position 3, done: " + NvDataHex(healthy_[3].data, false), "2 items differ."}));
}

TEST_F(NvFileCommandsTest, CheckGivesTheVerdictOfARestore) {
    const Output good = Check(Write("Channel1.nvm", healthy_));
    EXPECT_EQ(good.code, kNvCommandOk);
    EXPECT_EQ(TextLines(good.out),
              (std::vector<std::string>{
                  "File: " + FileIn(folder_.Path(), "Channel1.nvm"), "Length: 98328 bytes, right",
                  "End marker: at position 715", "Item list: the program's own, in its order",
                  "Items with data: 710 of 715 (5 inactive, 0 failed)",
                  "Identity: IMEI 356938035643809, ESN 80a1b2c3",
                  "Verdict: a restore would write 710 items (709 without the IMEI, in mode rf)"}));

    NvBackupRecords reordered = healthy_;
    std::swap(reordered[1], reordered[2]);
    EXPECT_EQ(TextLines(Check(Write("other.nvm", reordered)).out)[3],
              "Item list: differs from the program's item list at position 1 (file: item 90, "
              "list: item 22); a restore writes the file's own items");

    NvBackupRecords empty = *NewNvBackupRecords();
    for (size_t i = 0; i < kNvItemListSize; ++i) {
        empty[i].status = NV_RWOPFAILED_S;
    }
    const Output nothing = Check(Write("empty.nvm", empty));
    EXPECT_EQ(nothing.code, kNvCommandFound);
    EXPECT_EQ(TextLines(nothing.out).back(),
              "Verdict: a restore would accept the file and write nothing: it holds no item that "
              "was read");
}

TEST_F(NvFileCommandsTest, ListGroupsTheBackupsByModemNewestFirst) {
    const NvBackupRecords other = BackupRecordsOf(sim::DefaultNvStore("490154203237518", 0x1234));
    const auto at = [](int minutes) {
        return fs::file_time_type::clock::now() - std::chrono::hours(24) +
               std::chrono::minutes(minutes);
    };
    const struct {
        std::string name;
        const NvBackupRecords* records;
        int minutes;
    } files[] = {
        {"Channel1-356938035643809-20081227-140503.nvm", &healthy_, 1},
        {"Channel1.nvm", &healthy_, 30},
        {"Channel2.nvm", &other, 20},
        {"Channel2-20081227-140503.nvm", &other, 2},
    };
    for (const auto& file : files) {
        fs::last_write_time(PathFromUtf8(Write(file.name, *file.records)), at(file.minutes));
    }
    WriteRaw("notes.txt", {1, 2, 3});
    const std::string broken = WriteRaw("broken.nvm", {1, 2, 3});

    const Output list = List(Utf8FromPath(folder_.Path()));
    ASSERT_EQ(list.code, kNvCommandOk) << list.err;
    std::vector<std::string> lines = TextLines(list.out);
    for (std::string& line : lines) {
        line.erase(0, line.find_first_not_of(' '));
        if (line.find(" UTC  ") != std::string::npos) {
            line = line.substr(line.find(" UTC  ") + 6);  // the time depends on the clock
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "IMEI 356938035643809, ESN 80a1b2c3",
                         "Channel1.nvm  (710 items read)",
                         "Channel1-356938035643809-20081227-140503.nvm  (710 items read)",
                         "IMEI 490154203237518, ESN 1234",
                         "Channel2.nvm  (710 items read)",
                         "Channel2-20081227-140503.nvm  (710 items read)",
                         "Not an NV backup: " + broken +
                             ": 3 bytes, not an NV backup file (those have 98328)",
                     }));
}

}  // namespace
}  // namespace varnholt
