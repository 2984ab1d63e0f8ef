#include "sim/modem_verdict.h"

#include <sstream>

namespace varnholt::sim {

namespace {

const char* MatchText(const FlashedImage& image) {
    if (!image.matchesFile) {
        return "no file to compare";
    }
    return *image.matchesFile ? "equals its file" : "DIFFERS from its file";
}

void DescribeNv(const ModemReport& report, std::ostream& out) {
    size_t differing = 0;
    for (const auto& [item, before] : report.nvBefore.Items()) {
        auto now = report.nvNow.Items().find(item);
        if (now == report.nvNow.Items().end() || now->second.data != before.data) {
            ++differing;
        }
    }
    out << "NV items: " << report.nvBefore.Items().size() << " before, "
        << report.nvNow.Items().size() << " now; ";
    if (differing == 0) {
        out << "every item holds what it held before the upgrade\n";
    } else {
        out << differing << " items differ from before the upgrade\n";
    }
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
