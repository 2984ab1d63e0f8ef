#include "nv/dated_copy_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "nv/file_bytes.h"
#include "nv/nv_backup_file.h"
#include "nv/nv_item_list.h"
#include "support/fixed_local_time.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

struct Case {
    const char* what;
    int kept;
    std::vector<std::string> copies;   // dated copies there before the backup is replaced
    std::vector<std::string> foreign;  // files beside them that are no copies of ours
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
    std::vector<std::string> removed;
    // When the backup that is replaced was taken, and so the name of its copy.
    LocalTime taken{2009, 1, 1, 12, 0, 0};
    std::string newCopy = "Channel1-esn1010101-20090101-120000.nvm";
};

const Case kCases[] = {
    {"fewer than kept", 3, {"Channel1-20080101-000000.nvm"}, {}, {}, {}},
    {"exactly kept with the new one",
     3,
     {"Channel1-20080101-000000.nvm", "Channel1-20080102-000000.nvm"},
     {},
     {},
     {}},
    {"one beyond kept",
     3,
     {"Channel1-20080103-000000.nvm", "Channel1-20080101-000000.nvm",
      "Channel1-20080102-000000.nvm"},
     {},
     {},
     {"Channel1-20080101-000000.nvm"}},
    {"oldest by the date in the name, whatever modem, then by copy number",
     2,
     {"Channel1-356938035643809-20081227-140503.nvm", "Channel1-esn1-20080601-000000-2.nvm",
      "Channel1-20080601-000000.nvm", "Channel1-esnabcdef12-20070101-000000.nvm"},
     {},
     {},
     {"Channel1-esnabcdef12-20070101-000000.nvm", "Channel1-20080601-000000.nvm",
      "Channel1-esn1-20080601-000000-2.nvm"}},
    {"names that only look like copies stay",
     1,
     {"Channel1-20080101-000000.nvm"},
     {"Channel2-20000101-000000.nvm", "Channel11-20000101-000000.nvm",
      "Channel1-20000101-000000-incomplete.nvm", "Channel1-2000010-000000.nvm",
      "Channel1-20000101-000000.nvm.bak", "Channel1-x1-20000101-000000.nvm",
      "Channel1-esn123456789-20000101-000000.nvm", "Channel1-20000101-000000-1.nvm",
      "Channel1-20000101-000000-02.nvm", "channel1-20000101-000000.nvm",
      "Channel1-20000101-0000001.nvm", "Notes.txt"},
     {},
     {"Channel1-20080101-000000.nvm"}},
    {"the copy just made stays even when its date is the oldest",
     1,
     {"Channel1-20200101-000000.nvm"},
     {},
     {},
     {"Channel1-20200101-000000.nvm"},
     {1999, 1, 1, 0, 0, 0},
     "Channel1-esn1010101-19990101-000000.nvm"},
#ifndef _WIN32
    {"a link named as a copy is neither counted nor removed, nor is what it points to",
     1,
     {"Channel1-20080101-000000.nvm"},
     {"Target.nvm"},
     {{"Channel1-20000101-000000.nvm", "Target.nvm"},
      {"Channel1-20000102-000000.nvm", "Channel1-20080101-000000.nvm"},
      {"Channel1-20000103-000000.nvm", "Missing.nvm"}},
     {"Channel1-20080101-000000.nvm"}},
#endif
};

std::set<std::string> FolderContents(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(Utf8FromPath(entry.path().filename()));
    }
    return names;
}

TEST(DatedCopyLimit, ANewCopyRemovesOnlyTheOldestOfOurCopiesBeyondThoseKept) {
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.what);
        TempFolder folder;
        FixedLocalTime time;
        NvBackupFileStore store(time, test.kept);
        const std::string backup = FileIn(folder.Path(), "Channel1.nvm");
        std::set<std::string> expected = {"Channel1.nvm", test.newCopy};
        NvBackupRecords records = *NewNvBackupRecords();
        for (NvItemRecord& record : records) {
            record.data.fill(1);
        }
        const std::vector<uint8_t> earlier = EncodeNvBackupRecords(records);
        for (const auto& names : {test.copies, test.foreign}) {
            for (const std::string& name : names) {
                WriteBytes(FileIn(folder.Path(), name), earlier);
                expected.insert(name);
            }
        }
        for (const auto& [name, target] : test.links) {
            fs::create_symlink(target, folder.Path() / name);
            expected.insert(name);
        }
        for (const std::string& name : test.removed) {
            expected.erase(name);
        }
        WriteBytes(backup, earlier);
        fs::last_write_time(PathFromUtf8(backup), FileTimeAt(test.taken));

        store.Write(backup, *NewNvBackupRecords());

        EXPECT_EQ(FolderContents(folder.Path()), expected);
        for (const auto& [name, target] : test.links) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder.Path() / name))) << name;
        }
    }
}

TEST(DatedCopyLimit, TheSettingTakesAWholeNumberFromOneUpAndNamesWhatItRefused) {
    const struct {
        const char* text;
        bool taken;
        int copies;
    } cases[] = {
        {nullptr, true, 10},
        {"", true, 10},
        {"1", true, 1},
        {"250", true, 250},
        {"1000000", true, 1000000},
        {"0", false, 10},
        {"-3", false, 10},
        {"3x", false, 10},
        {" 3", false, 10},
        {"ten", false, 10},
        {"1000001", false, 10},
        {"99999999999", false, 10},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text ? test.text : "(unset)");
        int copies = -1;
        std::string reason;
        EXPECT_EQ(KeptNvCopiesFromSetting(test.text, copies, reason), test.taken);
        EXPECT_EQ(copies, test.copies);
        if (!test.taken) {
            EXPECT_NE(reason.find("VARNHOLT_NV_COPIES"), std::string::npos) << reason;
            EXPECT_NE(reason.find(std::string("\"") + test.text + "\""), std::string::npos)
                << reason;
        }
    }
}

}  // namespace
}  // namespace varnholt
