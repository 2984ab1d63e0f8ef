// The whole upgrade of the simulated modem on the virtual clock, against a golden transcript:
// every status text in order with its time since the start, and the AT+KCDRUN commands that
// reach the modem. A change of order, of a text or of a wait shows as a diff of the file.
//
// Each pacing mode has its own file: the design's polls and the fast collection answer at other
// moments from the first exchange on, and the difference grows over the hundreds of NV
// exchanges, so one file could pin the waits of only one mode. The two files must hold the same
// lines once the times are left out and each run of lines alike but for their numbers counts as
// one: the pacing changes when replies are taken and where a wait for the modem ends (and with
// it how many of a wait's seconds are logged), never what is done or said.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "link/pacing.h"
#include "support/golden_file.h"
#include "upgrade_job_fixture.h"

namespace varnholt {
namespace {

// A run of texts alike but for their numbers (one per NV item, one per second of a wait) is
// kept to its first and last line, which still give where it starts and ends.
constexpr size_t kLongestRun = 3;

struct Event {
    uint64_t offsetMs;
    std::string line;
};

// Seconds with their milliseconds, right-aligned.
std::string Offset(uint64_t ms) {
    const std::string millis = std::to_string(1000 + ms % 1000).substr(1);
    const std::string seconds = std::to_string(ms / 1000);
    return std::string(seconds.size() < 4 ? 4 - seconds.size() : 0, ' ') + seconds + "." + millis;
}

std::string WithoutDigits(std::string text) {
    std::erase_if(text, [](unsigned char c) { return std::isdigit(c); });
    return text;
}

std::string Rendered(const std::vector<Event>& events) {
    std::string text;
    for (size_t at = 0; at < events.size();) {
        size_t end = at + 1;
        while (end < events.size() &&
               WithoutDigits(events[end].line) == WithoutDigits(events[at].line)) {
            ++end;
        }
        const size_t run = end - at;
        for (size_t k = at; k < end; ++k) {
            if (run <= kLongestRun || k == at || k + 1 == end) {
                text += Offset(events[k].offsetMs) + "  " + events[k].line + "\n";
            }
            if (run > kLongestRun && k == at) {
                text += "          ... " + std::to_string(run - 2) + " more alike\n";
            }
        }
        at = end;
    }
    return text;
}

// The file's lines without the time at their start, a run of lines alike but for their numbers
// as one line, and without the lines that count a run.
std::string WithoutTimes(const std::string& text) {
    std::string kept;
    std::string last;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t tail = line.find("  ", line.find_first_not_of(' '));
        const std::string shape =
            WithoutDigits(tail == std::string::npos ? line : line.substr(tail));
        if (shape.find("more alike") != std::string::npos || shape == last) {
            continue;
        }
        kept += shape + "\n";
        last = shape;
    }
    return kept;
}

class UpgradeTranscriptTest : public UpgradeJobFixture {
  protected:
    // One line per event: the seconds since the start, what it was, its text.
    std::string Transcript(uint32_t startTick, uint64_t startBusTime) {
        std::vector<Event> events;
        for (const ActionLogView::Logged& logged : view_.LoggedTexts()) {
            events.push_back(
                {static_cast<uint32_t>(logged.time - startTick), "status  " + logged.text});
        }
        for (const sim::SeenRequest& request : Modem().Report().requests) {
            if (request.kind == sim::RequestKind::AtKcdrun) {
                events.push_back({request.time - startBusTime, "modem   " + request.text});
            }
        }
        // A text logged at the moment a command arrives comes first: it was logged before the
        // command was sent.
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.offsetMs < b.offsetMs; });
        return Rendered(events);
    }

    static std::filesystem::path Golden(PacingMode mode) {
        return std::filesystem::path(__FILE__).parent_path() /
               (mode == PacingMode::Design ? "whole_upgrade.design.txt" : "whole_upgrade.txt");
    }
};

TEST_F(UpgradeTranscriptTest, AWholeUpgradeKeepsItsTextsCommandsAndWaits) {
    PlugInReady();
    const uint32_t startTick = clock_.TickCount();
    const uint64_t startBusTime = BusTime();
    Run();
    ASSERT_EQ(exit_.exits, std::vector<int>{kExitUpgraded});

    const PacingMode mode = ProcessPacing().mode;
    EXPECT_TRUE(MatchesGoldenFile(Transcript(startTick, startBusTime), Golden(mode)));
    const PacingMode other = mode == PacingMode::Design ? PacingMode::Fast : PacingMode::Design;
    const std::string between =
        LineDiff(WithoutTimes(FileText(Golden(other))), WithoutTimes(FileText(Golden(mode))));
    EXPECT_TRUE(between.empty()) << "the two pacing modes' golden files differ in more than "
                                    "their times:\n"
                                 << between;
}

}  // namespace
}  // namespace varnholt
