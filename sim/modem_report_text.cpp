/*
 * Prints a modem's report line by line for scripts, leaving the judgements on images and NV items
 * to the verdict's functions so that both give the same answer. Lines that depend on a condition
 * appear only when it holds.
 */
#include "sim/modem_report_text.h"

#include <sstream>

#include "sim/modem_verdict.h"

namespace varnholt::sim {

namespace {

const char* PhaseName(ModemPhase phase) {
    switch (phase) {
        case ModemPhase::Normal:
            return "normal";
        case ModemPhase::Downloader:
            return "downloader";
        case ModemPhase::Programmer:
            return "programmer";
        case ModemPhase::Gone:
            return "gone";
    }
    // Reached only by a value outside the enumeration; with no default case, compilers can warn
    // when a new phase is not listed.
    return "?";
}

}  // namespace

std::string FormatReport(const ModemReport& report) {
    std::ostringstream text;
    text << "phase " << PhaseName(report.phase) << "\n";
    text << "firmware " << report.firmware.version << " | " << report.firmware.buildId << "\n";
    // An absent port prints as 0, so the line keeps its two numbers.
    text << "ports " << (report.diagPresent ? report.diagPort : 0) << " "
         << (report.atPresent ? report.atPort : 0) << "\n";
    text << "restarts " << report.restarts << "\n";
    text << "downmode " << int{report.downMode} << " autorun " << int{report.autorun} << "\n";
    for (const auto& [file, image] : report.flashed) {
        text << "flashed " << file << " " << image.size << " " << (image.closed ? "closed" : "open")
             << " " << ImageComparison(image);
        if (image.unwritten > 0) {
            text << " unwritten " << image.unwritten;
        }
        text << "\n";
    }
    for (uint16_t item : ChangedNvItems(report)) {
        text << "nv changed " << item << "\n";
    }
    // The report may hold fewer requests than the modem counted: with 500 counted and 200 held,
    // this line says so before the 200.
    if (report.requestTotal > report.requests.size()) {
        text << "requests " << report.requestTotal << ", the last " << report.requests.size()
             << " of them follow\n";
    }
    for (const SeenRequest& request : report.requests) {
        text << "request " << request.time << " "
             << (request.port == PortRole::Diag ? "diag" : "at") << " "
             << RequestKindName(request.kind) << " " << request.argument;
        if (!request.text.empty()) {
            text << " " << request.text;
        }
        text << "\n";
    }
    return text.str();
}

}  // namespace varnholt::sim
