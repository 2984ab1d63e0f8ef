/*
 * Checks what a probe over the open DIAG port leaves on the line: the phone state and the text
 * shown for the modem. The simulated modem is plugged in first, with faults that silence chosen
 * requests, then the port is opened and the probe run. The text is the build id if the modem gives
 * one, otherwise its ESN.
 */
#include <gtest/gtest.h>

#include "line_bench.h"
#include "worker/modem_control.h"

namespace varnholt {
namespace {

using sim::FaultAction;
using sim::RequestKind;

TEST(ProbeModem, ShowsTheExtendedBuildId) {
    LineBench lab;
    lab.Plug();
    ASSERT_TRUE(OpenDiagPort(lab.Line(), 5));

    EXPECT_TRUE(ProbeModem(lab.Line()));
    EXPECT_EQ(lab.Line().GetPhoneState(), PhoneState::Answered);
    EXPECT_EQ(lab.Line().PhoneText(), "M6246B-NORDVIK-1.0.0B06");
}

TEST(ProbeModem, FallsBackToTheEsnInLowerCaseHexWithoutLeadingZeros) {
    LineBench lab;
    sim::ModemConfig config;
    // As eight digits this would read 00abcdef; the expected text drops the two zeros.
    config.esn = 0x00ABCDEF;
    config.faults.push_back(Always(RequestKind::DiagBuildId, FaultAction::Silence));
    lab.Plug(config);
    ASSERT_TRUE(OpenDiagPort(lab.Line(), 5));

    EXPECT_TRUE(ProbeModem(lab.Line()));
    EXPECT_EQ(lab.Line().GetPhoneState(), PhoneState::Answered);
    EXPECT_EQ(lab.Line().PhoneText(), "abcdef");
}

TEST(ProbeModem, ASilentModemIsNoPhone) {
    LineBench lab;
    sim::ModemConfig config;
    config.faults.push_back(Always(RequestKind::DiagBuildId, FaultAction::Silence));
    config.faults.push_back(Always(RequestKind::DiagEsn, FaultAction::Silence));
    config.faults.push_back(Always(RequestKind::QcDmg, FaultAction::Silence));
    lab.Plug(config);
    // Leaves an answered state behind, so the checks below prove that a failed probe overwrites
    // it.
    lab.Line().SetPhone(PhoneState::Answered, "an earlier modem");
    ASSERT_TRUE(OpenDiagPort(lab.Line(), 5));

    EXPECT_FALSE(ProbeModem(lab.Line()));
    EXPECT_EQ(lab.Line().GetPhoneState(), PhoneState::NoPhone);
    EXPECT_EQ(lab.Line().PhoneText(), "No Phone");
}

}  // namespace
}  // namespace varnholt
