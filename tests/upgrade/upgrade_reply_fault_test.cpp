// A whole upgrade with one kind of request answered badly: in single bytes, twice, late or never,
// once or every time. Whatever the step, the run ends, and it either fails with an outcome and a
// transcript, or succeeds with the images flashed and the NV items as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "nv/nv_item_list.h"
#include "sim/fault.h"
#include "upgrade_job_fixture.h"

namespace varnholt {
namespace {

using sim::Fault;
using sim::FaultAction;
using sim::RequestKind;

// Every request of the kind, or only those of one NV item in the middle of the list.
struct Step {
    // Without an item the fault matches each request of the kind, so "once" hits the first of
    // them; with an item it waits for that item's request.
    RequestKind kind;
    std::optional<uint16_t> item = std::nullopt;
};

// The item is added to keep names apart: the steps hold NvRead and NvWrite twice each, with and
// without an item, and GoogleTest needs unique test names.
std::string StepName(const Step& step) {
    return std::string(sim::RequestKindName(step.kind)) +
           (step.item ? "_item" + std::to_string(*step.item) : "");
}

constexpr uint16_t kItemWithData = 2552;

// Each step is combined with each of the 8 reply faults below, so these 26 entries make 208 whole
// upgrades; one more entry adds eight.
const Step kUpgradeSteps[] = {
    {RequestKind::DiagBuildId},
    {RequestKind::NvRead},
    {RequestKind::NvRead, kItemWithData},
    {RequestKind::NvWrite},
    {RequestKind::NvWrite, kItemWithData},
    {RequestKind::DiagOffline},
    {RequestKind::DiagReset},
    {RequestKind::DiagOnline},
    {RequestKind::DiagSpc},
    {RequestKind::DiagReady},
    {RequestKind::DiagDownloader},
    {RequestKind::DownloadCheck},
    {RequestKind::DownMode},
    {RequestKind::Autorun},
    {RequestKind::AtKcdrun},
    {RequestKind::DloadNop},
    {RequestKind::DloadWrite},
    {RequestKind::DloadGo},
    {RequestKind::StreamHello},
    {RequestKind::StreamSecurity},
    {RequestKind::StreamPartition},
    {RequestKind::StreamOpen},
    {RequestKind::StreamWrite},
    {RequestKind::EfsErase},
    {RequestKind::StreamClose},
    {RequestKind::StreamReset},
};

// One way of spoiling a reply. The value is passed on to the simulated modem, and its meaning
// depends on the action.
struct ReplyFault {
    const char* name;
    FaultAction action;
    uint32_t value;
    uint32_t times;  // 0: every request of the kind
};

void PrintTo(const ReplyFault& fault, std::ostream* os) {
    *os << fault.name;
}

void PrintTo(const Step& step, std::ostream* os) {
    *os << StepName(step);
}

class UpgradeReplyFaultTest : public UpgradeJobFixture,
                              public testing::WithParamInterface<std::tuple<Step, ReplyFault>> {
  protected:
    // A backup called good holds every listed item the modem holds, as it holds it.
    void ExpectCompleteBackup(const sim::NvStore& before) {
        const auto records = NewNvBackupRecords();
        // A backup that cannot be read ends this helper at once, as there would be no records to
        // compare.
        ASSERT_TRUE(nvFiles_.Read(Line().Record().nvBackupFilePath, *records));
        for (const NvItemRecord& record : *records) {
            // The records after the end marker do not belong to the backup, so the comparison
            // stops here.
            if (EndsNvRecords(record)) {
                break;
            }
            const sim::NvReadResult held = before.Read(record.item);
            // Items the modem does not hold are passed over, whatever status the backup gives
            // them. For the others both the status and the data must match.
            if (held.status == NV_DONE_S) {
                EXPECT_EQ(record.status, NV_DONE_S) << "item " << record.item;
                EXPECT_TRUE(std::equal(held.data.begin(), held.data.end(), record.data.begin()))
                    << "item " << record.item;
            }
        }
    }
    // Accepts either of two ends, but no mixture of them. An empty finished_ is taken as a claim
    // of success and must be backed by the exit, the flashed images, the NV items and the backup
    // file.
    void ExpectSoundEnd(const sim::NvStore& before) {
        if (view_.finished_.empty()) {
            EXPECT_EQ(exit_.exits, std::vector<int>{0});
            const sim::ModemReport report = Modem().Report();
            // The count is needed as well as the loop, which would pass over an image that was
            // never flashed.
            EXPECT_EQ(report.flashed.size(), 9u);
            for (const auto& [file, image] : report.flashed) {
                EXPECT_EQ(image.matchesFile, true) << file;
            }
            // All items are compared, 550 included, because the fixture's default mode, RfAndImei,
            // restores them all.
            for (const auto& [item, value] : before.Items()) {
                EXPECT_EQ(report.nvNow.Read(item).data, before.Read(item).data) << item;
            }
            ExpectCompleteBackup(before);
            return;
        }
        // A failure has to be reported exactly once and with a text, must not end the process, and
        // has to leave the line idle and one action log file behind.
        ASSERT_EQ(view_.finished_.size(), 1u);
        EXPECT_TRUE(exit_.exits.empty());
        EXPECT_FALSE(view_.finished_[0].text.empty());
        EXPECT_FALSE(Line().IsBusy());
        EXPECT_EQ(ActionLogFiles().size(), 1u);
    }
};

TEST_P(UpgradeReplyFaultTest, EndsSoundly) {
    const auto& [step, fault] = GetParam();
    PlugInReady();
    // The NV items are copied and the fault is added only after the modem has been probed, so the
    // fault meets requests of the upgrade and not those of the setup.
    const sim::NvStore before = Modem().Report().nvNow;
    Modem().AddFault(Fault{.kind = step.kind,
                           .item = step.item,
                           .times = fault.times,
                           .action = fault.action,
                           .value = fault.value});
    Run();
    ExpectSoundEnd(before);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UpgradeReplyFaultTest,
    testing::Combine(testing::ValuesIn(kUpgradeSteps),
                     testing::Values(ReplyFault{"SingleBytesOnce", FaultAction::Trickle, 20, 1},
                                     ReplyFault{"SingleBytesAlways", FaultAction::Trickle, 20, 0},
                                     ReplyFault{"TwiceOnce", FaultAction::Twice, 0, 1},
                                     ReplyFault{"TwiceAlways", FaultAction::Twice, 0, 0},
                                     ReplyFault{"LateOnce", FaultAction::Delay, 6000, 1},
                                     ReplyFault{"LateAlways", FaultAction::Delay, 6000, 0},
                                     ReplyFault{"NeverOnce", FaultAction::DropReply, 0, 1},
                                     ReplyFault{"NeverAlways", FaultAction::DropReply, 0, 0})),
    [](const testing::TestParamInfo<std::tuple<Step, ReplyFault>>& info) {
        // Joins both names, for example the step's name with "_item2552" and then "_LateOnce", so
        // that a failing combination can be picked out by a test filter.
        return StepName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace varnholt
