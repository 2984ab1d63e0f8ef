#include "nv/nv_backup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "nv/nv_item_list.h"
#include "nv/nv_sim_fixture.h"

namespace varnholt {
namespace {

using sim::Fault;
using sim::FaultAction;
using sim::RequestKind;

class NvBackupTest : public NvSimFixture {
  protected:
    bool Backup() {
        failure_.clear();
        return BackupNvItems(nv_, path_, failure_);
    }

    std::unique_ptr<NvBackupRecords> FileRecords() {
        auto records = NewNvBackupRecords();
        EXPECT_TRUE(files_.Read(path_, *records));
        return records;
    }

    size_t CountReads(uint16_t item) const {
        const auto reads = NvRequests(RequestKind::NvRead);
        return static_cast<size_t>(std::count(reads.begin(), reads.end(), item));
    }

    const std::string path_ = File("Channel1.nvm");
    std::string failure_;
};

TEST_F(NvBackupTest, StoresEveryListedItemAsTheModemHoldsIt) {
    sim::NvStore store = sim::DefaultNvStore("356938035643809", 0x80A1B2C3);
    store.Set(2724, {{}, sim::NvItem::Access::Inactive});
    Plug({.nv = store});

    ASSERT_TRUE(Backup());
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
    EXPECT_EQ(Progress().back(), 10 + 715 * 20 / 723);
}

TEST_F(NvBackupTest, ReadsAnInactiveItemThreeTimesAndLogsItOnce) {
    Plug();  // item 453 is inactive
    ASSERT_TRUE(Backup());
    EXPECT_EQ(CountReads(453), 3u);
    EXPECT_EQ(CountLogged("Backup NV ID = 453"), 1u);
    const auto records = FileRecords();
    const NvItemRecord& record = (*records)[5];
    EXPECT_EQ(record.item, 453);
    EXPECT_EQ(record.status, NV_NOTACTIVE_S);
    EXPECT_EQ(record.data, NvData{});
}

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

TEST_F(NvBackupTest, KeepsTheItemsReadBeforeTheModemFellSilent) {
    Plug({.faults = {Fault{.kind = RequestKind::NvRead, .first = 700, .times = 0}}});
    ASSERT_TRUE(Backup());
    const auto records = FileRecords();
    EXPECT_EQ((*records)[600].status, NV_DONE_S);
    EXPECT_NE((*records)[600].data, NvData{});
    EXPECT_EQ((*records)[714].item, 550);
    EXPECT_EQ((*records)[714].status, NV_RWOPFAILED_S);
    EXPECT_EQ((*records)[714].data, NvData{});
}

TEST_F(NvBackupTest, AFolderThatCannotTakeTheFileFailsBeforeTheModemIsAsked) {
    Plug();
    std::filesystem::create_directory(File("Channel1.nvm.tmp"));  // where the file is written first

    EXPECT_FALSE(Backup());
    EXPECT_EQ(CountRequests(RequestKind::NvRead), 0u);
    const std::string expected = FileErrorText(FileErrorCause::AccessDenied, path_);
    EXPECT_EQ(failure_, expected);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{expected});
    EXPECT_EQ(Logged().back(), "线路 1 失败,保存数据到 " + path_ + " (5)");
}

// A modem that answers NV reads with nothing but errors, or one that went away: a restart from
// which it never returns. (A modem that keeps its port but stays silent fails the same way, only
// nine link time-outs per item slower.)
struct NothingReadCase {
    const char* name;
    Fault fault;
    bool gone;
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
    EXPECT_NE(failure_.find("cannot read #550 NV"), std::string::npos) << failure_;
    EXPECT_EQ(Logged().back(), failure_);
    EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Modems, NvBackupOfNothingTest,
    testing::Values(
        NothingReadCase{
            "OnlyErrors",
            {.kind = RequestKind::NvRead, .times = 0, .action = FaultAction::NvStatus, .value = 4},
            false},
        NothingReadCase{
            "Gone", {.kind = RequestKind::Restart, .action = FaultAction::NeverReturn}, true}),
    [](const testing::TestParamInfo<NothingReadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace varnholt
