#include "sim/modem_verdict.h"

#include <gtest/gtest.h>

#include "platform/memory_resource_source.h"
#include "sim/image_set_files.h"
#include "sim/modem_report_text.h"

namespace varnholt::sim {
namespace {

NvBytes Filled(uint8_t value) {
    NvBytes bytes;
    bytes.fill(value);
    return bytes;
}

// The EFS erase takes every item away and the restore writes back those that held data: an
// inactive item that is gone reads as before, and so does a read-only item written back as an
// ordinary one. Only data or a status that reads differently is a change, in the report as in
// the verdict.
TEST(ModemVerdictTest, TheReportAndTheVerdictNameTheSameChangedItems) {
    ModemReport report{};
    report.nvBefore.Set(1, {Filled(1), NvItem::Access::Active});
    report.nvBefore.Set(2, {Filled(2), NvItem::Access::Inactive});
    report.nvBefore.Set(3, {Filled(3), NvItem::Access::ReadOnly});
    report.nvBefore.Set(4, {Filled(4), NvItem::Access::Active});
    report.nvNow.Set(1, {Filled(1), NvItem::Access::Active});
    report.nvNow.Set(3, {Filled(3), NvItem::Access::Active});
    report.nvNow.Set(4, {Filled(5), NvItem::Access::Active});
    report.nvNow.Set(6, {Filled(6), NvItem::Access::Active});

    EXPECT_EQ(ChangedNvItems(report), (std::vector<uint16_t>{4, 6}));
    const std::string text = FormatReport(report);
    EXPECT_NE(text.find("nv changed 4\nnv changed 6\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("nv changed 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("nv changed 3"), std::string::npos) << text;
    EXPECT_NE(DescribeVerdict(report).find("NV items: 3 held data before the upgrade; 2 differ "
                                           "now: 4 6\n"),
              std::string::npos);
}

// The program's own resources stand for the generated set, so that what the tool extracted is
// judged against it and not against itself.
TEST(ModemVerdictTest, ComparesWithTheImageSetTheProgramCarries) {
    MemoryResourceSource resources;
    resources.Add(164, {1, 2, 3});
    ImageSetFiles set(resources);
    EXPECT_EQ(set.Matches("amss.mbn", {1, 2, 3}), true);
    EXPECT_EQ(set.Matches("amss.mbn", {1, 2, 4}), false);
    EXPECT_EQ(set.Matches("efs.mbn", {1, 2, 3}), std::nullopt) << "not carried";
    EXPECT_EQ(set.Matches("other.mbn", {1, 2, 3}), std::nullopt);
}

}  // namespace
}  // namespace varnholt::sim
