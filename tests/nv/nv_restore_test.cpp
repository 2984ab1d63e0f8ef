#include "nv/nv_restore.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "nv/nv_backup.h"
#include "nv/nv_item_list.h"
#include "nv/nv_sim_fixture.h"

namespace varnholt {
namespace {

using sim::Fault;
using sim::FaultAction;
using sim::RequestKind;

// A backup of the listed items, each with data of its own.
std::unique_ptr<NvBackupRecords> ListedRecords() {
    auto records = NewNvBackupRecords();
    // The fill value is i + 1 cut to a byte, so it repeats after 256 records, but the two records
    // of a doubled id still differ: 2724 gets 26 from record 281 and 184 from record 439.
    for (size_t i = 0; i < kNvItemListSize; ++i) {
        (*records)[i].data.fill(static_cast<uint8_t>(i + 1));
    }
    return records;
}

// Works out the expected writes from the records alone: those read successfully, in file order, up
// to the end marker. Doubled ids stay doubled.
std::vector<uint16_t> DueItems(const NvBackupRecords& records) {
    std::vector<uint16_t> items;
    for (const NvItemRecord& record : records) {
        if (EndsNvRecords(record)) {
            break;
        }
        if (record.status == NV_DONE_S) {
            items.push_back(record.item);
        }
    }
    return items;
}

// Here first counts the writes of this item from 1, and times is how many of them fail in a row; 0
// sets no end, on which the four-failure test relies.
Fault WriteFault(uint16_t item, uint32_t first, uint32_t times, uint16_t status) {
    return Fault{.kind = RequestKind::NvWrite,
                 .item = item,
                 .first = first,
                 .times = times,
                 .action = FaultAction::NvStatus,
                 .value = status};
}

class NvRestoreTest : public NvSimFixture {
  protected:
    void WriteBackup(const NvBackupRecords& records) {
        WriteBytes(path_, EncodeNvBackupRecords(records));
    }

    bool Restore(NvRestoreMode mode = NvRestoreMode::RfAndImei) {
        return RestoreNvItems(nv_, path_, mode);
    }

    std::vector<uint16_t> Writes() const { return NvRequests(RequestKind::NvWrite); }

    size_t CountWrites(uint16_t item) const {
        const auto writes = Writes();
        return static_cast<size_t>(std::count(writes.begin(), writes.end(), item));
    }

    const std::string path_ = File("Channel1.nvm");
};

TEST_F(NvRestoreTest, WritesTheImeiLastUnlessOnlyRfIsRestored) {
    const auto records = ListedRecords();
    WriteBackup(*records);
    std::vector<uint16_t> all = DueItems(*records);
    // The IMEI, item 550, is the last record of the list, so dropping the last due item gives the
    // writes of an RF restore.
    std::vector<uint16_t> withoutImei(all.begin(), all.end() - 1);
    struct Case {
        NvRestoreMode mode;
        const std::vector<uint16_t>& writes;
    };
    const Case cases[] = {{NvRestoreMode::RfOnly, withoutImei},
                          {NvRestoreMode::RfAndImei, all},
                          {NvRestoreMode::DefaultFile, all}};
    Plug();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // All three modes run against the same modem, so the requests and log lines of earlier
        // rounds have to be left out of the comparison.
        const size_t before = Writes().size();
        const size_t imeiLogged = CountLogged("Restore NV items ID = 550 ...");
        ASSERT_TRUE(Restore(c.mode));
        const auto writes = Writes();
        EXPECT_EQ(std::vector<uint16_t>(writes.begin() + before, writes.end()), c.writes);
        EXPECT_EQ(CountLogged("Restore NV items ID = 550 ...") - imeiLogged,
                  c.mode == NvRestoreMode::RfOnly ? 0u : 1u);
    }
    // Each doubled item is written twice, each time with its own record's data.
    EXPECT_EQ(Report().nvNow.Read(2724).data, (*records)[439].data);
    EXPECT_EQ(Report().nvNow.Read(4965).data, (*records)[601].data);
}

TEST_F(NvRestoreTest, WritesOnlyItemsThatWereRead) {
    auto records = ListedRecords();
    (*records)[3].status = NV_NOTACTIVE_S;
    (*records)[4].status = NV_RWOPFAILED_S;
    WriteBackup(*records);
    Plug();
    ASSERT_TRUE(Restore());
    EXPECT_EQ(CountWrites((*records)[3].item) + CountWrites((*records)[4].item), 0u);
    EXPECT_EQ(CountLogged("Restore NV items ID = 141 ..."), 0u);
    // The two records that were not read are passed over without ending the list: 715 - 2 = 713
    // writes.
    EXPECT_EQ(Writes().size(), kNvItemListSize - 2);
}

TEST_F(NvRestoreTest, RestoresAnotherListInItsOwnOrderUpToItsEnd) {
    auto other = NewNvBackupRecords();
    const uint16_t ids[] = {100, 50, 75, 8001, 30};
    // Clears the listed ids and their 8000 marker too, so that the end comes from the 8001 set
    // below. If that did not end the list, 30 and then a run of item 0 would be written.
    std::fill(other->begin(), other->end(), NvItemRecord{});
    for (size_t i = 0; i < std::size(ids); ++i) {
        (*other)[i].item = ids[i];
    }
    WriteBackup(*other);
    Plug();
    ASSERT_TRUE(Restore());
    EXPECT_EQ(Writes(), (std::vector<uint16_t>{100, 50, 75}));

    auto unended = NewNvBackupRecords();
    // Fills all 723 records with ids from 1000 to 1722 and leaves no marker, so the restore has to
    // stop at the end of the array.
    for (size_t i = 0; i < unended->size(); ++i) {
        (*unended)[i] = NvItemRecord{.item = static_cast<uint16_t>(1000 + i)};
    }
    WriteBackup(*unended);
    ASSERT_TRUE(Restore());
    // The first restore's three writes are still in the log, hence 3 + 723.
    EXPECT_EQ(Writes().size(), 3u + 723u);
    EXPECT_EQ(Writes().back(), 1722);
}

TEST_F(NvRestoreTest, AFileThatEndsAtOnceOnlyTakesTheModemOfflineAndBack) {
    auto records = NewNvBackupRecords();
    (*records)[0].item = 9000;
    WriteBackup(*records);
    Plug();
    const uint64_t start = clock_.Now();
    ASSERT_TRUE(Restore());
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(CountRequests(RequestKind::DiagOffline), 1u);
    EXPECT_EQ(CountRequests(RequestKind::DiagOnline), 1u);
    EXPECT_FALSE(Report().offline);
    // Virtual time passes just through sleeps, so the change offline and back waits at least 2000
    // even with nothing to write.
    EXPECT_GE(clock_.Now() - start, 2000u);
}

class NvRestoreFirstRefusalTest : public NvRestoreTest,
                                  public testing::WithParamInterface<uint16_t> {};

TEST_P(NvRestoreFirstRefusalTest, EndsTheItem) {
    WriteBackup(*ListedRecords());
    // The fault covers the first write alone, so a second try would succeed. A count of 1
    // therefore shows that this status is not retried, and the last write of 550 that the restore
    // went on.
    Plug({.faults = {WriteFault(1058, 1, 1, GetParam())}});
    ASSERT_TRUE(Restore());
    EXPECT_EQ(CountWrites(1058), 1u);
    EXPECT_EQ(CountLogged("Restore NV items ID = 1058 ..."), 1u);
    EXPECT_EQ(Writes().back(), 550);
}

INSTANTIATE_TEST_SUITE_P(InactiveOrReadOnly, NvRestoreFirstRefusalTest,
                         testing::Values(NV_NOTACTIVE_S, NV_READONLY_S));

TEST_F(NvRestoreTest, ARefusalAfterTheFirstWriteIsTriedAgain) {
    WriteBackup(*ListedRecords());
    // Read-only ends an item when it answers the first write, but not here, as the answer to the
    // second. The fourth write has no fault and succeeds, which is the last one allowed.
    Plug({.faults = {WriteFault(1058, 1, 1, 4), WriteFault(1058, 2, 1, NV_READONLY_S),
                     WriteFault(1058, 3, 1, 4)}});
    ASSERT_TRUE(Restore());
    EXPECT_EQ(CountWrites(1058), 4u);
    const auto& list = NvItemList();
    const size_t position = std::find(list.begin(), list.end(), 1058) - list.begin();
    EXPECT_EQ(Report().nvNow.Read(1058).data, (*ListedRecords())[position].data);
}

TEST_F(NvRestoreTest, AnItemFailingFourWritesStopsTheRestoreOffline) {
    WriteBackup(*ListedRecords());
    // With times at 0 all writes of 1058 fail, so the count shows the limit of four itself.
    Plug({.faults = {WriteFault(1058, 1, 0, 4)}});
    EXPECT_FALSE(Restore());
    EXPECT_EQ(CountWrites(1058), 4u);
    EXPECT_EQ(Writes().back(), 1058);
    // The restore returns at the failed item without the step that brings the modem back online,
    // so the modem stays offline.
    EXPECT_TRUE(Report().offline);
    EXPECT_EQ(CountRequests(RequestKind::DiagOnline), 0u);
    EXPECT_EQ(Logged().back(), "Restore NV items ID = 1058 ...");
    // rfind from position 0 is a prefix test; the reason after "Since" is left open.
    EXPECT_EQ(link_.LastError().rfind("Cannot Write #1058 NVItem, Since ", 0), 0u);
}

TEST_F(NvRestoreTest, AMissingFileIsAFileErrorAndAnEmptyOneIsDestroyed) {
    Plug();
    EXPECT_FALSE(Restore());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"没有找到 " + path_ + "。"});
    EXPECT_EQ(Logged().back(), "fails to read data from file " + path_ + " (2)");

    WriteBytes(path_, {});
    EXPECT_FALSE(Restore());
    // Still the one box of the missing file: an empty file is logged but shows no box.
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(Logged().back(), "NVM file for backup NV doesn't exist or destroyed");
    // Both failures come before the modem is touched, so a bad file cannot leave it offline.
    EXPECT_EQ(CountRequests(RequestKind::DiagOffline), 0u);
    EXPECT_TRUE(Writes().empty());
}

// What the inspection calls no NV backup is not written into the modem: random bytes of the right
// length would otherwise go in as items up to the first id they hold from 8000 on.
TEST_F(NvRestoreTest, AFileThatIsNoBackupIsRefusedWithTheInspectionsReason) {
    auto records = ListedRecords();
    (*records)[kNvItemListSize].data[3] = 0x5A;  // an end marker that holds data
    WriteBackup(*records);
    Plug();
    EXPECT_FALSE(Restore());
    EXPECT_EQ(Logged().back(), path_ +
                                   ": not an NV backup file: record 715 ends the items but is "
                                   "no end marker");
    EXPECT_EQ(CountRequests(RequestKind::DiagOffline), 0u);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(NvRestoreTest, ABackupRestoredIntoAnErasedModemGivesBackItsItems) {
    Plug();
    std::string failure;
    ASSERT_TRUE(BackupNvItems(nv_, path_, failure));
    const sim::NvStore original = Report().nvNow;

    // The link has one port, which must be closed before it can be opened on the second modem.
    link_.Port().Close();
    const sim::ModemBus::Modem erased =
        bus_.AddModem({.diagPort = 7, .atPort = 8, .nv = sim::NvStore{}});
    ASSERT_TRUE(link_.Port().Open(7, 115200, 8, 1));
    ASSERT_TRUE(Restore());

    // Asks the second modem directly, since the fixture's Report still speaks for the first one.
    const sim::NvStore restored = erased.Report().nvNow;
    for (uint16_t item : NvItemList()) {
        SCOPED_TRACE(item);
        // The status is compared as well, so an item that was inactive in the first modem has to
        // be inactive in the restored one.
        EXPECT_EQ(restored.Read(item).status, original.Read(item).status);
        EXPECT_EQ(restored.Read(item).data, original.Read(item).data);
    }
}

}  // namespace
}  // namespace varnholt
