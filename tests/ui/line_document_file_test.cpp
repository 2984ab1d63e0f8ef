/*
 * Checks that line records survive a trip through their file bytes and that a refused file changes
 * nothing. NumberedRecords builds records that differ from line to line, StoreLineRecords turns
 * them into bytes, and LoadLineRecords reads those into a second set, returning an empty text on
 * success or the reason for the refusal. The tests then compare the second set with the first, or
 * with marks put into it before the load.
 */
#include "ui/line_document_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace varnholt {
namespace {

LineRecords NumberedRecords() {
    // Zeroed first, so the texts not set below are empty and the byte comparisons meet no leftover
    // bytes.
    LineRecords records{};
    for (int line = 0; line < kLineCount; ++line) {
        LineRecord& record = records[line];
        std::snprintf(record.nvBackupFilePath, sizeof record.nvBackupFilePath,
                      "C:\\nv\\\\Channel%d.nvm", line + 1);
        std::snprintf(record.amssImagePath, sizeof record.amssImagePath, "amss-%d.mbn", line);
        record.diagPort = line * 3;
        record.dataPort = 255 - line;
        record.baudRate = 115200;
    }
    return records;
}

TEST(LineDocumentFileTest, StoreThenLoadRestoresEveryRecordByteForByte) {
    const LineRecords stored = NumberedRecords();
    const std::vector<uint8_t> file = StoreLineRecords(stored);
    ASSERT_EQ(file.size(), 37152u);

    LineRecords loaded{};
    EXPECT_EQ(LoadLineRecords(file, loaded), "");
    EXPECT_EQ(std::memcmp(loaded.data(), stored.data(), sizeof stored), 0);
}

TEST(LineDocumentFileTest, ShortFileFillsRecordsAsFarAsItReaches) {
    const LineRecords stored = NumberedRecords();
    std::vector<uint8_t> file = StoreLineRecords(stored);
    file.resize(sizeof(LineRecord) + 100);  // line 0 whole, line 1's first 100 bytes

    LineRecords loaded{};
    std::strcpy(loaded[1].partitionImagePath, "kept?");
    std::strcpy(loaded[1].amssImagePath, "kept");
    loaded[2].diagPort = 7;
    ASSERT_EQ(LoadLineRecords(file, loaded), "");
    EXPECT_EQ(std::memcmp(&loaded[0], &stored[0], sizeof(LineRecord)), 0);
    EXPECT_STREQ(loaded[1].partitionImagePath, "");
    EXPECT_STREQ(loaded[1].amssImagePath, "kept");
    EXPECT_EQ(loaded[2].diagPort, 7);
}

struct RefusedCase {
    const char* name;
    void (*damage)(LineRecord&);
    int line;
    const char* reason;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedFileTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFileTest, NothingOfTheFileIsUsed) {
    const RefusedCase& c = GetParam();
    LineRecords stored = NumberedRecords();
    c.damage(stored[c.line]);
    const std::vector<uint8_t> file = StoreLineRecords(stored);

    LineRecords loaded{};
    loaded[0].diagPort = 1;
    EXPECT_EQ(LoadLineRecords(file, loaded), c.reason);
    EXPECT_EQ(loaded[0].diagPort, 1);
    EXPECT_STREQ(loaded[0].nvBackupFilePath, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFileTest,
    testing::Values(
        RefusedCase{"UnterminatedNvDirectory",
                    [](LineRecord& r) { std::memset(r.nvDirectory, 'x', sizeof r.nvDirectory); }, 3,
                    "The document file is refused: the NV directory of line 4 has no terminator"},
        RefusedCase{"UnterminatedLastText",
                    [](LineRecord& r) { std::memset(r.reservedText2, 1, sizeof r.reservedText2); },
                    7,
                    "The document file is refused: the second reserved text of line 8 has no "
                    "terminator"},
        RefusedCase{"NegativeDiagPort", [](LineRecord& r) { r.diagPort = -1; }, 0,
                    "The document file is refused: the DIAG port number of line 1 is -1, not 0 "
                    "to 255"},
        RefusedCase{"DataPortAbove255", [](LineRecord& r) { r.dataPort = 256; }, 5,
                    "The document file is refused: the DATA port number of line 6 is 256, not 0 "
                    "to 255"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace varnholt
