#include "nv/nv_backup_file.h"

#include <gtest/gtest.h>

#include "nv/file_bytes.h"
#include "nv/file_error.h"
#include "nv/nv_item_list.h"
#include "support/fixed_local_time.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The i / 251 term shifts the values as the file goes on, so that the pattern does not
        // simply repeat every 256 bytes.
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251 + 3);
    }
    return bytes;
}

// Stops writing half-way, as a disk that fills up does.
class FailingStore : public NvBackupFileStore {
  public:
    using NvBackupFileStore::NvBackupFileStore;

  protected:
    void Fill(NewFile& file, const fs::path& target, const std::vector<uint8_t>& bytes) override {
        ASSERT_FALSE(file.Write({bytes.data(), bytes.size() / 2}));
        throw FileException(FileErrorCause::DiskFull, Utf8FromPath(target));
    }
};

// The store of the system's files, noting the name each file is put in place under.
class RecordingStore : public NvBackupFileStore {
  public:
    using NvBackupFileStore::NvBackupFileStore;

    std::vector<std::string> committed;

  protected:
    void Commit(NewFile& file, const fs::path& target) override {
        committed.push_back(Utf8FromPath(target.filename()));
        NvBackupFileStore::Commit(file, target);
    }
};

class NvBackupFileTest : public testing::Test {
  protected:
    // None means that Read did not throw; it says nothing about whether Read accepted the file.
    FileErrorCause CauseOfRead(const std::string& path) {
        try {
            store_.Read(path, *records_);
        } catch (const FileException& error) {
            EXPECT_EQ(error.FileName(), path);
            return error.Cause();
        }
        return FileErrorCause::None;
    }

    std::vector<std::string> FolderContents() const { return NamesIn(folder_.Path()); }

    NvBackupRecords FilledRecords(uint8_t fill) {
        NvBackupRecords records = *NewNvBackupRecords();
        for (size_t i = 0; i < kNvItemListSize; ++i) {
            // Each record gets its own value, wrapping at 256, so swapped records show. Record 0
            // holds the fill itself, which the dated names show as the ESN.
            records[i].data.fill(static_cast<uint8_t>(fill + i));
        }
        return records;
    }

    TempFolder folder_;
    FixedLocalTime time_;
    RecordingStore store_{time_};
    std::unique_ptr<NvBackupRecords> records_ = NewNvBackupRecords();
    const std::string path_ = FileIn(folder_.Path(), "Channel1.nvm");
};

TEST_F(NvBackupFileTest, ReaderAcceptsOnlyTheExactLength) {
    // A valid file has 723 records of 136 bytes, 98328 in all; the sizes tried include one byte
    // less and one more.
    for (size_t size : {size_t{0}, size_t{98327}, size_t{98329}, size_t{200000}}) {
        SCOPED_TRACE(size);
        WriteBytes(path_, Pattern(size));
        const NvBackupRecords before = *records_;
        // A wrong length is a false result, not an exception, and the records passed in must stay
        // as they were.
        EXPECT_FALSE(store_.Read(path_, *records_));
        EXPECT_EQ(*records_, before);
    }
}

TEST_F(NvBackupFileTest, ReaderTakesAnyContentAsItStandsIgnoringTheReservedFields) {
    const std::vector<uint8_t> bytes = Pattern(98328);
    WriteBytes(path_, bytes);
    ASSERT_TRUE(store_.Read(path_, *records_));
    std::vector<uint8_t> withoutReserved = bytes;
    for (size_t record = 0; record < 723; ++record) {
        for (size_t reserved : {2, 3, 134, 135}) {
            // Encoding writes the reserved bytes as zeros, so they are cleared here before the
            // comparison.
            withoutReserved[record * 136 + reserved] = 0;
        }
    }
    EXPECT_EQ(EncodeNvBackupRecords(*records_), withoutReserved);
    // Fields are stored low byte first. Byte 136 is 136 * 7 + 3 = 955, kept as 0xBB, and byte 137
    // is 0xC2, so record 1 has item 0xC2BB.
    EXPECT_EQ((*records_)[1].item, bytes[136] | (bytes[137] << 8));
    EXPECT_EQ((*records_)[1].status, bytes[136 + 132] | (bytes[136 + 133] << 8));
}

TEST_F(NvBackupFileTest, ReaderNamesWhyAFileCannotBeRead) {
    // A missing file and a missing folder are told apart, and opening a folder as a file counts as
    // denied access.
    EXPECT_EQ(CauseOfRead(FileIn(folder_.Path(), "Channel2.nvm")), FileErrorCause::FileNotFound);
    EXPECT_EQ(CauseOfRead(FileIn(folder_.Path(), "missing/Channel1.nvm")), FileErrorCause::BadPath);
    EXPECT_EQ(CauseOfRead(Utf8FromPath(folder_.Path())), FileErrorCause::AccessDenied);
}

TEST_F(NvBackupFileTest, WrittenRecordsReadBackUnchanged) {
    const NvBackupRecords written = FilledRecords(1);
    store_.Write(path_, written);
    EXPECT_EQ(ReadBytes(path_).size(), 98328u);
    ASSERT_TRUE(store_.Read(path_, *records_));
    EXPECT_EQ(*records_, written);
    // No temporary file may stay behind, and a first backup has no earlier one to keep.
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"Channel1.nvm"});
}

TEST_F(NvBackupFileTest, AWriteFailingPartWayLeavesTheEarlierBackupAsItWas) {
    store_.Write(path_, FilledRecords(1));
    const std::vector<uint8_t> earlier = ReadBytes(path_);
    FailingStore failing(time_);
    try {
        failing.Write(path_, FilledRecords(2));
        FAIL() << "the write succeeded";
    } catch (const FileException& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::DiskFull);
        EXPECT_EQ(error.FileName(), path_);
    }
    EXPECT_EQ(ReadBytes(path_), earlier);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"Channel1.nvm"});
}

// The copy is named with the modem of the earlier backup: its IMEI (item 550, the last listed),
// else its ESN (item 0, here the fill bytes), else nothing.
TEST_F(NvBackupFileTest, ANewBackupKeepsTheEarlierOneUnderADatedNameOfItsModem) {
    NvBackupRecords withImei = FilledRecords(1);
    withImei[714].data = {0x08, 0x3A, 0x65, 0x39, 0x08, 0x53, 0x46, 0x83, 0x90};
    NvBackupRecords esnOnly = FilledRecords(2);
    esnOnly[714] = {550, {}, NV_NOTACTIVE_S};
    NvBackupRecords nobody = FilledRecords(3);
    nobody[0] = {0, {}, NV_RWOPFAILED_S};
    nobody[714] = {550, {}, NV_RWOPFAILED_S};
    const struct {
        const NvBackupRecords& records;
        std::string keptAs;
    } backups[] = {
        {withImei, "Channel1-356938035643809-20080927-140503.nvm"},
        {esnOnly, "Channel1-esn2020202-20080927-140503.nvm"},
        {esnOnly, "Channel1-esn2020202-20080927-140503-2.nvm"},
        {nobody, "Channel1-20080927-140503.nvm"},
    };
    for (const auto& backup : backups) {
        store_.Write(path_, backup.records);
        fs::last_write_time(PathFromUtf8(path_), FileTimeAt(time_.now));
    }
    store_.Write(path_, FilledRecords(4));
    std::vector<std::string> expected = {"Channel1.nvm"};
    for (const auto& backup : backups) {
        expected.push_back(backup.keptAs);
        EXPECT_EQ(ReadBytes(FileIn(folder_.Path(), backup.keptAs)),
                  EncodeNvBackupRecords(backup.records));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderContents(), expected);
    EXPECT_EQ(ReadBytes(path_), EncodeNvBackupRecords(FilledRecords(4)));
}

// A power cut must not lose the earlier backup: its copy is in place before the new one replaces
// it.
TEST_F(NvBackupFileTest, TheEarlierBackupsCopyIsInPlaceBeforeTheNewOneReplacesIt) {
    store_.Write(path_, FilledRecords(1));
    fs::last_write_time(PathFromUtf8(path_), FileTimeAt(time_.now));
    store_.Write(path_, FilledRecords(2));
    EXPECT_EQ(store_.committed, (std::vector<std::string>{
                                    "Channel1.nvm",
                                    "Channel1-esn1010101-20080927-140503.nvm",
                                    "Channel1.nvm",
                                }));
}

// A folder of copies read by name or by time tells when each backup was taken, not when a later
// one replaced it.
TEST_F(NvBackupFileTest, ADatedCopyIsNamedAndTimedByWhenTheEarlierBackupWasTaken) {
    store_.Write(path_, FilledRecords(1));
    const fs::file_time_type taken = FileTimeAt({2008, 12, 27, 9, 15, 0});
    fs::last_write_time(PathFromUtf8(path_), taken);
    time_.now = {2009, 3, 2, 17, 40, 12};
    store_.Write(path_, FilledRecords(2));

    const std::string copy = "Channel1-esn1010101-20081227-091500.nvm";
    EXPECT_EQ(FolderContents(), (std::vector<std::string>{copy, "Channel1.nvm"}));
    EXPECT_EQ(fs::last_write_time(folder_.Path() / copy), taken);
    EXPECT_EQ(ReadBytes(FileIn(folder_.Path(), copy)), EncodeNvBackupRecords(FilledRecords(1)));
}

TEST_F(NvBackupFileTest, AFileOfAnotherLengthIsReplacedWithoutACopy) {
    // An empty file is not a valid backup, so there is nothing worth a dated copy.
    WriteBytes(path_, {});
    store_.Write(path_, FilledRecords(1));
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"Channel1.nvm"});
}

TEST_F(NvBackupFileTest, AWriteIntoAMissingFolderFailsAsABadPath) {
    const std::string path = FileIn(folder_.Path(), "missing/Channel1.nvm");
    try {
        store_.Write(path, FilledRecords(1));
        FAIL() << "the write succeeded";
    } catch (const FileException& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::BadPath);
        EXPECT_EQ(error.FileName(), path);
    }
    // The missing folder must not be created on the way.
    EXPECT_TRUE(FolderContents().empty());
}

TEST_F(NvBackupFileTest, TheWritableCheckChangesNoFile) {
    // With no backup there yet, the check must not leave a trial file behind.
    store_.CheckWritable(path_);
    EXPECT_TRUE(FolderContents().empty());
    store_.Write(path_, FilledRecords(1));
    const std::vector<uint8_t> earlier = ReadBytes(path_);
    store_.CheckWritable(path_);
    EXPECT_EQ(ReadBytes(path_), earlier);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"Channel1.nvm"});
    EXPECT_THROW(store_.CheckWritable(FileIn(folder_.Path(), "missing/Channel1.nvm")),
                 FileException);
}

TEST(NvBackupFilePath, NamesTheLineCountedFromOneAndKeepsTheFolderAsGiven) {
    const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
    EXPECT_EQ(NvBackupFilePath("d", 0), "d" + separator + "Channel1.nvm");
    // The document's folder ends with its separator: no second one.
    EXPECT_EQ(NvBackupFilePath("d" + separator, 1), "d" + separator + "Channel2.nvm");
    EXPECT_EQ(NvBackupFilePath("d/", 1), "d/Channel2.nvm");
    EXPECT_EQ(NvBackupFilePath("100%s %d", 7), "100%s %d" + separator + "Channel8.nvm");
}

TEST(FileErrorText, PutsTheFileNameInTheCausesText) {
    struct Case {
        FileErrorCause cause;
        const char* text;
    };
    // The file name holds format-like parts on purpose: they must come through unchanged. The text
    // for None has no place for a name.
    const Case cases[] = {
        {FileErrorCause::None, "无错误发生。"},
        {FileErrorCause::FileNotFound, "没有找到 a%s%1%d.nvm。"},
        {FileErrorCause::BadPath, "a%s%1%d.nvm 中包含无效的路径。"},
        {FileErrorCause::AccessDenied, "对 a%s%1%d.nvm 的存取被拒绝。"},
        {FileErrorCause::DiskFull, "在存取 a%s%1%d.nvm 时磁盘已满。"},
        {FileErrorCause::EndOfFile, "试图越过其尾端对 a%s%1%d.nvm 进行读写。"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileErrorText(c.cause, "a%s%1%d.nvm"), c.text);
    }
}

TEST(FileErrorCauseOf, MapsThePlatformsErrors) {
    struct Case {
        std::errc errc;
        FileErrorCause cause;
    };
    // connection_refused stands for the errors without a cause of their own, which become Generic.
    const Case cases[] = {
        {std::errc::no_such_file_or_directory, FileErrorCause::FileNotFound},
        {std::errc::permission_denied, FileErrorCause::AccessDenied},
        {std::errc::too_many_files_open, FileErrorCause::TooManyOpenFiles},
        {std::errc::no_space_on_device, FileErrorCause::DiskFull},
        {std::errc::io_error, FileErrorCause::HardIo},
        {std::errc::connection_refused, FileErrorCause::Generic},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileErrorCauseOf(std::make_error_code(c.errc)), c.cause);
    }
    // A default error_code means success and must not fall through to Generic.
    EXPECT_EQ(FileErrorCauseOf({}), FileErrorCause::None);
}

}  // namespace
}  // namespace varnholt
