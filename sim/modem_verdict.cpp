#include "sim/modem_verdict.h"

#include <sstream>
#include <vector>

namespace varnholt::sim {

namespace {

const char* MatchText(const FlashedImage& image) {
    if (!image.matchesFile) {
        return "no file to compare";
    }
    return *image.matchesFile ? "equals its file" : "DIFFERS from its file";
}

// Items that were active before the upgrade are the modem's calibration and identity: they must
// hold the same data afterwards. Inactive items carry nothing to restore.
void DescribeNv(const ModemReport& report, std::ostream& out) {
    size_t active = 0;
    std::vector<uint16_t> differing;
    for (const auto& [item, before] : report.nvBefore.Items()) {
        if (before.access == NvItem::Access::Inactive) {
            continue;
        }
        ++active;
        auto now = report.nvNow.Items().find(item);
        if (now == report.nvNow.Items().end() || now->second.data != before.data) {
            differing.push_back(item);
        }
    }
    out << "NV items: " << active << " held data before the upgrade; ";
    if (differing.empty()) {
        out << "every one holds the same data now\n";
        return;
    }
    out << differing.size() << " differ now:";
    for (uint16_t item : differing) {
        out << " " << item;
    }
    out << "\n";
}

}  // namespace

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
