/*
 * Turns a simulated modem's report into gtest results, the stricter check building on the looser
 * one. A failure carries the modem's described verdict.
 */
#include "support/upgrade_verdict.h"

#include "sim/modem_verdict.h"

namespace varnholt {

namespace {

// The programmer is not listed: it is loaded to do the flashing and is not itself flashed.
constexpr const char* kFlashedFiles[] = {
    "partition.mbn", "qcsblhd_cfgdata.mbn", "qcsbl.mbn", "oemsblhd.mbn",
    "oemsbl.mbn",    "amsshd.mbn",          "amss.mbn",  "efs.mbn"};

}  // namespace

testing::AssertionResult FlashedTheImageSet(const sim::ModemReport& report) {
    for (const char* file : kFlashedFiles) {
        const auto image = report.flashed.find(file);
        // The end test must come first, as the other two read through the iterator.
        if (image == report.flashed.end() || !image->second.closed ||
            sim::ImageComparison(image->second) != "matches") {
            return testing::AssertionFailure()
                   << file << " is not flashed as its file" << sim::DescribeVerdict(report);
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult UpgradedKeepingItsNvItems(const sim::ModemReport& report) {
    testing::AssertionResult flashed = FlashedTheImageSet(report);
    if (!flashed) {
        // Passed on as it is, so the message still names the file that failed.
        return flashed;
    }
    if (!sim::ChangedNvItems(report).empty()) {
        return testing::AssertionFailure()
               << "NV items differ after the upgrade" << sim::DescribeVerdict(report);
    }
    return testing::AssertionSuccess();
}

}  // namespace varnholt
