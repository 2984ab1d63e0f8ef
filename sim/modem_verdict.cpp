/*
 * Judges an upgrade from the modem's report and puts the result into words. ImageComparison and
 * ChangedNvItems make the judgements; MatchText and DescribeNv phrase them, and DescribeVerdict
 * joins the parts into one text. The report is only read, so the functions can be called in any
 * order.
 */
#include "sim/modem_verdict.h"

#include <set>
#include <sstream>

namespace varnholt::sim {

namespace {

// Depends on the exact words of ImageComparison; a word it does not know is reported as a
// difference.
std::string MatchText(const FlashedImage& image) {
    const std::string_view comparison = ImageComparison(image);
    if (comparison == "unchecked") {
        return "no file to compare";
    }
    if (comparison == "matches") {
        return "equals its file";
    }
    std::string text = "DIFFERS from its file";
    if (image.unwritten > 0) {
        text += " (" + std::to_string(image.unwritten) + " bytes never written)";
    }
    return text;
}

void DescribeNv(const ModemReport& report, std::ostream& out) {
    size_t heldData = 0;
    for (const auto& [item, before] : report.nvBefore.Items()) {
        // Adds one for each item that reads as done. Inactive items are in the store too, but do
        // not count as holding data.
        heldData += report.nvBefore.Read(item).status == kNvDone;
    }
    out << "NV items: " << heldData << " held data before the upgrade; ";
    const std::vector<uint16_t> changed = ChangedNvItems(report);
    if (changed.empty()) {
        out << "every one holds the same data now\n";
        return;
    }
    out << changed.size() << " differ now:";
    for (uint16_t item : changed) {
        out << " " << item;
    }
    out << "\n";
}

}  // namespace

std::string_view ImageComparison(const FlashedImage& image) {
    // Tested first, so an image with gaps differs even when there is no file to compare with or
    // its zero-filled gaps happen to equal the file.
    if (image.unwritten > 0) {
        return "differs";
    }
    if (!image.matchesFile) {
        return "unchecked";
    }
    return *image.matchesFile ? "matches" : "differs";
}

std::vector<uint16_t> ChangedNvItems(const ModemReport& report) {
    // Items of both stores are gathered, so one that was lost and one that was added are both
    // found. The set drops duplicates and gives the result in ascending order.
    std::set<uint16_t> items;
    for (const NvStore* store : {&report.nvBefore, &report.nvNow}) {
        for (const auto& [item, value] : store->Items()) {
            items.insert(item);
        }
    }
    std::vector<uint16_t> changed;
    for (uint16_t item : items) {
        const NvReadResult before = report.nvBefore.Read(item);
        const NvReadResult now = report.nvNow.Read(item);
        // An active item held only before reads as kNvDone then and kNvNotActive now, so it is
        // listed.
        if (before.status != now.status || before.data != now.data) {
            changed.push_back(item);
        }
    }
    return changed;
}

std::string DescribeVerdict(const ModemReport& report) {
    std::ostringstream out;
    out << "\nSimulated modem:\n";
    out << "Firmware now: " << report.firmware.version << " (" << report.firmware.buildId << ")\n";
    if (report.flashed.empty()) {
        out << "Nothing was flashed\n";
    }
    for (const auto& [file, image] : report.flashed) {
        out << "  " << file << ": " << image.size << " bytes flashed, "
            << (image.closed ? "" : "not closed, ") << MatchText(image) << "\n";
    }
    DescribeNv(report, out);
    out << "Restarts: " << report.restarts << "\n";
    return out.str();
}

}  // namespace varnholt::sim
