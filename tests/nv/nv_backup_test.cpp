#include "nv/nv_backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "link/pacing.h"
#include "nv/nv_item_list.h"
#include "nv/nv_sim_fixture.h"
#include "nv/sim_backup_records.h"

namespace varnholt {
namespace {

using sim::Fault;
using sim::FaultAction;
using sim::RequestKind;

class NvBackupTest : public NvSimFixture {
  protected:
    // Clears the failure text first, so a test never reads words left by an earlier run.
    bool Backup() {
        failure_.clear();
        return BackupNvItems(nv_, path_, failure_);
    }

    // EXPECT_TRUE does not stop the test, so after a failed read the caller still gets records it
    // can index.
    std::unique_ptr<NvBackupRecords> FileRecords() {
        auto records = NewNvBackupRecords();
        EXPECT_TRUE(files_.Read(path_, *records));
        return records;
    }

    // Counts requests that reached the modem, so repeated tries of one item count separately,
    // while the log gets one line per entry asked for.
    size_t CountReads(uint16_t item) const {
        const auto reads = NvRequests(RequestKind::NvRead);
        return static_cast<size_t>(std::count(reads.begin(), reads.end(), item));
    }

    const std::string path_ = File("Channel1.nvm");
    std::string failure_;
};

TEST_F(NvBackupTest, StoresEveryListedItemAsTheModemHoldsIt) {
    sim::NvStore store = sim::DefaultNvStore("356938035643809", 0x80A1B2C3);
    // Item 2724 stands twice in the list; making it inactive here also covers a doubled entry
    // without data.
    store.Set(2724, {{}, sim::NvItem::Access::Inactive});
    Plug({.nv = store});

    ASSERT_TRUE(Backup());
    // 98328 bytes are 723 records of 136 bytes, of which 715 carry listed items.
    EXPECT_EQ(ReadBytes(path_).size(), 98328u);
    const auto records = FileRecords();
    for (size_t i = 0; i < kNvItemListSize; ++i) {
        const NvItemRecord& record = (*records)[i];
        SCOPED_TRACE(record.item);
        ASSERT_EQ(record.item, NvItemList()[i]);
        const sim::NvReadResult held = store.Read(record.item);
        EXPECT_EQ(record.status, held.status);
        EXPECT_EQ(record.data, held.data);
    }
    EXPECT_EQ((*records)[715].item, 8000);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Progress().front(), 10);
    // Integer division: 715 * 20 / 723 is 14300 / 723 = 19, so the last step is 29 and not 30,
    // because the eight records behind the listed items count in the divisor.
    EXPECT_EQ(Progress().back(), 10 + 715 * 20 / 723);
}

// The design reads an item three times whatever it answered; the fast pacing asks no more once
// the modem called the item inactive.
TEST_F(NvBackupTest, ReadsAnInactiveItemAsThePacingSaysAndLogsItOnce) {
    Plug();  // item 453 is inactive
    ASSERT_TRUE(Backup());
    EXPECT_EQ(CountReads(453), ProcessPacing().mode == PacingMode::Design ? 3u : 1u);
    EXPECT_EQ(CountLogged("Backup NV ID = 453"), 1u);
    const auto records = FileRecords();
    const NvItemRecord& record = (*records)[5];
    EXPECT_EQ(record.item, 453);
    EXPECT_EQ(record.status, NV_NOTACTIVE_S);
    EXPECT_EQ(record.data, NvData{});
}

// What another read of an item can change: a definite NV status ends its reads in fast pacing;
// "busy", no answer, a damaged frame or a DIAG error get the design's reads in both pacings.
struct RereadCase {
    const char* name;
    FaultAction action;
    uint32_t value;
    size_t designReads;  // requests that reach the modem
    size_t fastReads;
};

class NvRereadTest : public NvBackupTest, public testing::WithParamInterface<RereadCase> {};

TEST_P(NvRereadTest, AnItemIsReadAgainOnlyWhenThatCanChangeItsAnswer) {
    const RereadCase& c = GetParam();
    Plug({.faults = {{.kind = RequestKind::NvRead,
                      .item = 2552,
                      .times = 0,
                      .action = c.action,
                      .value = c.value}}});
    Backup();
    EXPECT_EQ(CountReads(2552),
              ProcessPacing().mode == PacingMode::Design ? c.designReads : c.fastReads);
    EXPECT_EQ(CountLogged("Backup NV ID = 2552"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NvRereadTest,
    testing::Values(RereadCase{"ReadOnly", FaultAction::NvStatus, NV_READONLY_S, 3, 1},
                    RereadCase{"BadParameter", FaultAction::NvStatus, NV_BADPARM_S, 3, 1},
                    RereadCase{"Busy", FaultAction::NvStatus, NV_BUSY_S, 3, 3},
                    RereadCase{"DiagError", FaultAction::DiagError, 0x13, 9, 9},
                    RereadCase{"DamagedFrame", FaultAction::CorruptCrc, 0, 9, 9},
                    RereadCase{"NoAnswer", FaultAction::Silence, 0, 9, 9}),
    [](const testing::TestParamInfo<RereadCase>& info) { return info.param.name; });

// The list names these nine items twice and the backup does not merge them: each position gets its
// own read and log line. They have to be active here, since an inactive one would be read three
// times per entry.
TEST_F(NvBackupTest, ReadsAndLogsTheDoubledItemsTwice) {
    Plug();
    ASSERT_TRUE(Backup());
    for (uint16_t item : {2724, 2725, 2726, 2727, 2728, 2729, 4965, 4970, 4975}) {
        SCOPED_TRACE(item);
        EXPECT_EQ(CountReads(item), 2u);
        EXPECT_EQ(CountLogged("Backup NV ID = " + std::to_string(item)), 2u);
    }
    EXPECT_EQ(Logged().size(), 1u + 715u);  // the image search, then one per entry
}

// Items that got no valid answer: the modem refused them, fell silent, or its port went away.
struct MissedCase {
    const char* name;
    std::vector<Fault> faults;
    // Once this item is logged the modem vanishes or, with silentAfter, stops answering NV reads.
    std::optional<uint16_t> goneAfter;
    std::string missed;  // as the failure names them
    std::string copy;    // the name of the incomplete copy
    bool silentAfter = false;
};

// The modem refuses every read of the item with a DIAG error.
Fault RefusedItem(uint16_t item) {
    return {.kind = RequestKind::NvRead,
            .item = item,
            .times = 0,
            .action = FaultAction::DiagError,
            .value = 0x13};
}

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name; without
// it a failing case would be shown as raw bytes.
void PrintTo(const MissedCase& c, std::ostream* out) {
    *out << c.name;
}

// Logs as the recorder does, and acts on the modem once the given item was read.
class UnpluggingReporter : public RecordingReporter {
  public:
    UnpluggingReporter(std::optional<uint16_t> item, std::function<void()> unplug)
        : trigger_(item ? "Backup NV ID = " + std::to_string(*item) : ""),
          unplug_(std::move(unplug)) {}

    void LogLine(int line, const std::string& text, bool stamped) override {
        // Recorded before the modem is unplugged, so the trigger item is still among the logged
        // lines that the test counts.
        RecordingReporter::LogLine(line, text, stamped);
        if (text == trigger_) {
            unplug_();
        }
    }

  private:
    const std::string trigger_;
    const std::function<void()> unplug_;
};

class NvBackupMissedTest : public NvBackupTest, public testing::WithParamInterface<MissedCase> {};

TEST_P(NvBackupMissedTest, FailsKeepsTheEarlierFileAndTheNewOneOnlyAsAnIncompleteCopy) {
    const MissedCase& c = GetParam();
    const std::vector<uint8_t> earlier(kNvBackupFileSize, 0x5A);
    WriteBytes(path_, earlier);
    Plug({.faults = c.faults});
    const sim::NvStore held = Report().nvNow;
    UnpluggingReporter reporter(c.goneAfter, [this, &c] {
        if (c.silentAfter) {
            modem_->AddFault({.kind = RequestKind::NvRead, .times = 0});
            return;
        }
        modem_->AddFault({.kind = RequestKind::Restart, .action = FaultAction::NeverReturn});
        ASSERT_TRUE(link_.ResetPhone());
        clock_.Sleep(1000);  // gone by now
    });
    NvLine nv{0, link_, record_, reporter, clock_, boxes_, files_};

    const uint64_t start = clock_.Now();
    EXPECT_FALSE(BackupNvItems(nv, path_, failure_));
    const uint64_t took = clock_.Now() - start;

    EXPECT_EQ(ReadBytes(path_), earlier);
    const std::string copy = File(c.copy);
    EXPECT_EQ(failure_.rfind("NV backup incomplete, ", 0), 0u) << failure_;
    EXPECT_NE(failure_.find("got no valid answer from the modem: " + c.missed + ";"),
              std::string::npos)
        << failure_;
    EXPECT_NE(failure_.find("this backup was kept as " + copy), std::string::npos) << failure_;
    const auto records = NewNvBackupRecords();
    ASSERT_TRUE(files_.Read(copy, *records));
    std::optional<size_t> firstMissed;
    for (size_t i = 0; i < kNvItemListSize; ++i) {
        const NvItemRecord& record = (*records)[i];
        if (record.status == NV_RWOPFAILED_S) {
            firstMissed = firstMissed.value_or(i);
            EXPECT_EQ(record.data, NvData{}) << record.item;
        } else {
            EXPECT_EQ(record.status, held.Read(record.item).status) << record.item;
            EXPECT_EQ(record.data, held.Read(record.item).data) << record.item;
        }
    }
    ASSERT_TRUE(firstMissed);
    if (c.goneAfter && !c.silentAfter) {
        // The first item that finds the port gone is the last one asked for.
        size_t asked = 0;
        for (const auto& call : reporter.Calls("LogLine")) {
            asked += call.text.rfind("Backup NV ID = ", 0) == 0;
        }
        EXPECT_EQ(asked, *firstMissed + 1);
        EXPECT_LT(took, 60000u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modems, NvBackupMissedTest,
    testing::Values(MissedCase{"Refused",
                               {RefusedItem(2585), RefusedItem(2586), RefusedItem(2587)},
                               std::nullopt,
                               "2585-2587",
                               "Channel1-356938035643809-20080927-140503-incomplete.nvm"},
                    // Without item 550 read, the copy is named after the ESN.
                    MissedCase{"FallenSilent",
                               {},
                               6024,
                               "6300-6324, 550",
                               "Channel1-esn80a1b2c3-20080927-140503-incomplete.nvm",
                               true},
                    MissedCase{
                        "Unplugged",
                        {},
                        2552,
                        "2585-2592, 2553-2584, 2593-2648, 2724-2741, 2743, 2745, 2749, 2770-2777, "
                        "3059-3062, 3502-3505, 3650-3651, 3675, ...",
                        "Channel1-esn80a1b2c3-20080927-140503-incomplete.nvm"}),
    [](const testing::TestParamInfo<MissedCase>& info) { return info.param.name; });

TEST_F(NvBackupTest, AFolderThatCannotTakeTheFileFailsBeforeTheModemIsAsked) {
    Plug();
    std::filesystem::create_directories(PathFromUtf8(File("Channel1.nvm")) / "inside");  // taken

    EXPECT_FALSE(Backup());
    EXPECT_EQ(CountRequests(RequestKind::NvRead), 0u);
    const std::string expected = FileErrorText(FileErrorCause::AccessDenied, path_);
    EXPECT_EQ(failure_, expected);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{expected});
    EXPECT_EQ(Logged().back(), "线路 1 失败,保存数据到 " + path_ + " (5)");
}

// A modem whose NV items an upgrade erased and restored only up to a point, as a process killed
// during the restore leaves it: which items the next backup takes from the earlier one.
struct ErasedCase {
    const char* name;
    uint32_t esn;  // the modem's, where the earlier backup has 0x80A1B2C3
    bool keptFromEarlier;
};

void PrintTo(const ErasedCase& c, std::ostream* out) {
    *out << c.name;
}

class NvBackupAfterErasureTest : public NvBackupTest,
                                 public testing::WithParamInterface<ErasedCase> {};

TEST_P(NvBackupAfterErasureTest, KeepsTheItemsOfTheSameModemFromItsEarlierBackup) {
    constexpr size_t kRestoredUpTo = 400;
    const sim::NvStore whole = sim::DefaultNvStore("356938035643809", 0x80A1B2C3);
    const NvBackupRecords earlier = BackupRecordsOf(whole);
    WriteBytes(path_, EncodeNvBackupRecords(earlier));
    sim::NvStore halfRestored;
    for (size_t i = 0; i < kRestoredUpTo; ++i) {
        // Items the full store does not hold are skipped, since at() would throw for them; the
        // modem then lacks them too.
        if (whole.Items().contains(NvItemList()[i])) {
            halfRestored.Set(NvItemList()[i], whole.Items().at(NvItemList()[i]));
        }
    }
    // Both cases hold the same items, item 0 included, so only the ESN given here tells the two
    // modems apart. Item 550, the last of the list, was not restored, which leaves no stored IMEI
    // to compare.
    Plug({.esn = GetParam().esn, .nv = halfRestored});

    ASSERT_TRUE(Backup()) << failure_;
    const auto records = FileRecords();
    const NvBackupRecords modemNow = BackupRecordsOf(halfRestored);
    for (size_t i = 0; i < kNvItemListSize; ++i) {
        SCOPED_TRACE((*records)[i].item);
        // Below position 400 the modem's own answer counts in both cases. From 400 on, the same
        // modem's record comes from the earlier file, while another modem's stays as it answered.
        const NvItemRecord& expected =
            GetParam().keptFromEarlier && i >= kRestoredUpTo ? earlier[i] : modemNow[i];
        EXPECT_EQ((*records)[i].status, expected.status);
        EXPECT_EQ((*records)[i].data, expected.data);
    }
    const auto logged = Logged();
    // The log has to mention the takeover exactly when it happened, so the search result is
    // compared with the flag.
    EXPECT_EQ(std::any_of(logged.begin(), logged.end(),
                          [](const std::string& text) {
                              return text.find(
                                         "read as not active that the earlier backup of "
                                         "this modem") != std::string::npos;
                          }),
              GetParam().keptFromEarlier);
}

INSTANTIATE_TEST_SUITE_P(Modems, NvBackupAfterErasureTest,
                         testing::Values(ErasedCase{"SameModem", 0x80A1B2C3, true},
                                         ErasedCase{"AnotherModem", 0x80A1B2C4, false}),
                         [](const testing::TestParamInfo<ErasedCase>& info) {
                             return info.param.name;
                         });

// A modem that answers NV reads with nothing but NV errors, or one that went away: a restart from
// which it never returns.
struct NothingReadCase {
    const char* name;
    Fault fault;
    // Set where the fault waits for a restart, which the test then triggers before it backs up.
    bool gone;
    const char* reason;  // the last failed read, in the failure
};

void PrintTo(const NothingReadCase& c, std::ostream* out) {
    *out << c.name;
}

class NvBackupOfNothingTest : public NvBackupTest,
                              public testing::WithParamInterface<NothingReadCase> {};

TEST_P(NvBackupOfNothingTest, LeavesTheEarlierBackupInForce) {
    WriteBytes(path_, std::vector<uint8_t>(98328, 0x5A));
    Plug({.faults = {GetParam().fault}});
    if (GetParam().gone) {
        ASSERT_TRUE(link_.ResetPhone());
    }

    EXPECT_FALSE(Backup());
    EXPECT_EQ(ReadBytes(path_), std::vector<uint8_t>(98328, 0x5A));
    EXPECT_EQ(failure_.rfind("No NV item could be read from the modem", 0), 0u) << failure_;
    EXPECT_NE(failure_.find(GetParam().reason), std::string::npos) << failure_;
    // The job's final report logs it, once.
    const std::vector<std::string> logged = Logged();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), failure_), 0);
    EXPECT_TRUE(BoxTexts().empty());
}

// With NV errors the backup walks the whole list, so the last failed read is that of item 550 at
// position 714.
INSTANTIATE_TEST_SUITE_P(
    Modems, NvBackupOfNothingTest,
    testing::Values(
        NothingReadCase{
            "OnlyErrors",
            {.kind = RequestKind::NvRead, .times = 0, .action = FaultAction::NvStatus, .value = 4},
            false,
            "cannot read #550 NV Item, since Command failed"},
        // The port is gone: the first item tells, and nothing more is asked.
        NothingReadCase{"Gone",
                        {.kind = RequestKind::Restart, .action = FaultAction::NeverReturn},
                        true,
                        "cannot read #0 NVItem, since Port Cannot Send desired data to the Phone"}),
    [](const testing::TestParamInfo<NothingReadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace varnholt
