/*
 * Runs ToggleDiagPort against a simulated modem and checks the AT requests it sends, the state it
 * leaves on the line and what it reports. Each call turns the line's diagnostic state over, so a
 * second run on the same bench switches off what the first switched on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "line_bench.h"
#include "worker/modem_control.h"

namespace varnholt {
namespace {

using sim::RequestKind;

// Keeps the callback's values in order and adds to them on each run, so a test can check the
// number of calls as well as their sequence.
struct Toggle {
    explicit Toggle(LineBench& lab) : lab(lab) {}
    void Run() {
        ToggleDiagPort(lab.Line(), [this](bool enabled) { startEnabled.push_back(enabled); });
    }
    LineBench& lab;
    std::vector<bool> startEnabled;
};

// The mode is already right, so no set request goes out, yet the version is read and the waits, at
// least 4.5 s of virtual time, still pass. The AT port is closed again at the end.
TEST(ToggleDiagPort, AModemAlreadyInMode6IsNotSwitchedAgain) {
    LineBench lab;
    auto modem = lab.Plug();  // reports 6 for "AT+KDIAG?"
    Toggle toggle(lab);
    const uint64_t start = lab.clock.Now();
    toggle.Run();

    EXPECT_TRUE(lab.Line().DiagEnabled());
    EXPECT_TRUE(Seen(modem, RequestKind::AtKdiagSet).empty());
    EXPECT_EQ(lab.Line().DataText(), "BD_NORDVIKDASTELV1.0.0B06");
    EXPECT_GE(lab.clock.Now() - start, 4500u);
    EXPECT_EQ(toggle.startEnabled, (std::vector<bool>{false, true}));
    EXPECT_FALSE(lab.Line().At().Port().IsOpen());
    EXPECT_EQ(lab.reporter.Calls("LogLine"),
              (std::vector<RecordingReporter::Call>{{"LogLine", 0, "", true}}));
}

TEST(ToggleDiagPort, SwitchesTheDiagnosticPortOnThenReadsTheVersionAndOffTheNextTime) {
    LineBench lab;
    sim::ModemConfig config;
    config.kdiagMode = 0;
    auto modem = lab.Plug(config);
    Toggle toggle(lab);

    toggle.Run();
    EXPECT_TRUE(lab.Line().DiagEnabled());
    ASSERT_EQ(Seen(modem, RequestKind::AtKdiagSet).size(), 1u);
    EXPECT_EQ(Seen(modem, RequestKind::AtKdiagSet)[0].text, "AT+KDIAG=6");
    EXPECT_EQ(lab.Line().DataText(), "BD_NORDVIKDASTELV1.0.0B06");

    toggle.Run();
    EXPECT_FALSE(lab.Line().DiagEnabled());
    // The modem's list covers both runs, so entry 1 is the second run's request.
    ASSERT_EQ(Seen(modem, RequestKind::AtKdiagSet).size(), 2u);
    EXPECT_EQ(Seen(modem, RequestKind::AtKdiagSet)[1].text, "AT+KDIAG=0");
    EXPECT_EQ(lab.Line().DataText(), "");
}

TEST(ToggleDiagPort, ADataPortOfZeroIsReportedAndNothingIsSent) {
    LineBench lab;
    auto modem = lab.Plug();
    lab.Line().SetDataPort(0);
    Toggle toggle(lab);
    toggle.Run();

    EXPECT_FALSE(lab.Line().DiagEnabled());
    EXPECT_TRUE(toggle.startEnabled.empty());
    // A modem is plugged in, so the empty list shows that nothing was sent, not that nobody was
    // listening. The callback is not called either.
    EXPECT_TRUE(modem.Report().requests.empty());
    EXPECT_EQ(lab.reporter.Calls("LogLine"),
              (std::vector<RecordingReporter::Call>{{"LogLine", 0, "Data端口不能为 0 !", true}}));
}

}  // namespace
}  // namespace varnholt
