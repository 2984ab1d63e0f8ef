#include <gtest/gtest.h>

#include <cstring>

#include "sim/firmware_identity.h"
#include "sim/hdlc.h"
#include "sim/modem_report_text.h"
#include "sim_harness.h"

namespace varnholt::sim {
namespace {

Bytes DiagFrame(const Bytes& payload) {
    return EncodeFrame(payload, false);
}

// Builds an NV request of 133 bytes: the code, the item number with its low byte first, 128 data
// bytes and a two-byte status. Item 22 becomes 0x16 0x00. The fill goes into the data only; the
// status is sent as zero.
Bytes NvRequest(uint8_t code, uint16_t item, uint8_t fill = 0) {
    Bytes request{code, static_cast<uint8_t>(item), static_cast<uint8_t>(item >> 8)};
    request.resize(131, fill);
    request.resize(133, 0);
    return request;
}

// The unstuffed payload of a DIAG reply (no opening flag, one closing flag).
Bytes Payload(const Bytes& reply) {
    // An empty result can mean no reply, a reply without its closing flag or, from the decoding
    // below, a damaged frame.
    if (reply.empty() || reply.back() != kFlag) {
        return {};
    }
    return DecodeFrame(Bytes(reply.begin(), reply.end() - 1)).value_or(Bytes{});
}

class ModemDiagTest : public ::testing::Test {
  protected:
    // Opens port 5, so a configuration passed in here has to keep the default DIAG port.
    void Start(ModemConfig config) {
        modem_.emplace(sim_.bus.AddModem(std::move(config)));
        port_ = sim_.OpenPort(5);
        ASSERT_TRUE(port_);
    }
    Bytes Ask(const Bytes& payload) {
        return Payload(sim_.Exchange(*port_, DiagFrame(payload), 50));
    }

    SimHarness sim_;
    std::optional<ModemBus::Modem> modem_;
    std::unique_ptr<SerialDevice> port_;
};

TEST_F(ModemDiagTest, IdentifiesItself) {
    Start(
        {.esn = 0x12345678, .factoryVersion = "BD_BRISADASTELV1.0.0B01", .factoryBuildId = "B-01"});
    // Sent as raw bytes, so the request does not depend on the encoder. The ESN comes back low
    // byte first: 0x12345678 as 78 56 34 12.
    EXPECT_EQ(sim_.Exchange(*port_, {0x01, 0xF1, 0xE1, 0x7E}),
              DiagFrame({0x01, 0x78, 0x56, 0x34, 0x12}));

    Bytes version = Ask({0x38});
    // The size is asserted first because the text is then read in place, from offset 1 up to its
    // terminating zero.
    ASSERT_EQ(version.size(), 82u);
    EXPECT_STREQ(reinterpret_cast<const char*>(version.data() + 1), "BD_BRISADASTELV1.0.0B01");

    Bytes build = Ask({0x7C});
    ASSERT_GT(build.size(), 12u);
    EXPECT_STREQ(reinterpret_cast<const char*>(build.data() + 12), "B-01");
}

TEST_F(ModemDiagTest, RefusesMalformedAndUnknownRequests) {
    Start({});
    struct Case {
        Bytes request;
        uint8_t errorCode;
    };
    const Case cases[] = {
        {{0x01, 0x00}, 0x15},              // ESN with a parameter
        {{0x26, 0x16, 0x00}, 0x15},        // NV read without its data
        {{0x29, 0x07, 0x00}, 0x14},        // no such mode
        {{0x77}, 0x13},                    // no such command
        {{0x4B, 0x55, 0x01, 0x00}, 0x13},  // no such subsystem
        {{0x4B, 0xA7, 0x05, 0x00}, 0x13},  // download check of another subsystem
    };
    for (const auto& c : cases) {
        // A refusal is the error code followed by the whole request as it was sent.
        Bytes expected{c.errorCode};
        expected.insert(expected.end(), c.request.begin(), c.request.end());
        EXPECT_EQ(Ask(c.request), expected);
    }
}

TEST_F(ModemDiagTest, ReadsAndWritesNvItems) {
    NvStore store;
    NvBytes calibration{};
    // The first and last data bytes are the flag and the escape, so an error in stuffing at either
    // end of the data would show.
    calibration[0] = 0x7E;  // must travel stuffed
    calibration[127] = 0x7D;
    store.Set(22, {calibration, NvItem::Access::Active});
    store.Set(23, {calibration, NvItem::Access::Inactive});
    store.Set(24, {calibration, NvItem::Access::ReadOnly});
    Start({.nv = store});

    Bytes read = Ask(NvRequest(0x26, 22));
    ASSERT_EQ(read.size(), 133u);
    EXPECT_TRUE(std::equal(calibration.begin(), calibration.end(), read.begin() + 3));
    // The status follows the 128 data bytes, low byte first, at offsets 131 and 132.
    EXPECT_EQ(read[131] | read[132] << 8, kNvDone);
    EXPECT_EQ(Ask(NvRequest(0x26, 23))[131], kNvNotActive);

    EXPECT_EQ(Ask(NvRequest(0x27, 24, 0x11))[131], kNvReadOnly);
    // Item 25 is not in the store, yet writing it succeeds and creates it.
    EXPECT_EQ(Ask(NvRequest(0x27, 25, 0x11))[131], kNvDone);
    auto report = modem_->Report();
    EXPECT_EQ(report.nvNow.Read(25).data[0], 0x11);
    EXPECT_EQ(report.nvNow.Read(24).data, calibration);
    // nvBefore keeps the store as it was at the start, so the new item appears in nvNow alone.
    EXPECT_FALSE(report.nvBefore.Items().contains(25));
}

TEST_F(ModemDiagTest, NvWritesWaitForTheServiceCodeWhenConfigured) {
    Start({.serviceCode = "123456", .nvWriteNeedsServiceCode = true});
    EXPECT_EQ(Ask(NvRequest(0x27, 22))[0], 0x42);
    EXPECT_EQ(Ask({0x41, '0', '0', '0', '0', '0', '0'}), (Bytes{0x41, 0x00}));
    // A wrong code leaves the modem locked: the write is still answered with 0x42 and not with its
    // own code, 0x27.
    EXPECT_EQ(Ask(NvRequest(0x27, 22))[0], 0x42);
    EXPECT_EQ(Ask({0x41, '1', '2', '3', '4', '5', '6'}), (Bytes{0x41, 0x01}));
    EXPECT_EQ(Ask(NvRequest(0x27, 22))[0], 0x27);
}

TEST_F(ModemDiagTest, ReportsReadyAfterTheConfiguredPolls) {
    Start({.readyAfterPolls = 2});
    const Bytes poll{0x4B, 0x04, 0x0E, 0x00};
    // The fifth byte is 1 while the modem is not ready. With 2 polls configured, the first two
    // answers carry 1 and the third carries 0.
    EXPECT_EQ(Ask(poll), (Bytes{0x4B, 0x04, 0x0E, 0x00, 0x01}));
    EXPECT_EQ(Ask(poll)[4], 1);
    EXPECT_EQ(Ask(poll)[4], 0);
}

TEST_F(ModemDiagTest, JudgesTheDownloadCheckBlock) {
    Start({});
    auto check = [&](const std::array<uint8_t, 128>& block) {
        Bytes request{0x4B, 0xA3, 0x05, 0x00};
        request.insert(request.end(), block.begin(), block.end());
        Bytes reply = Ask(request);
        // The verdict is a 32-bit number, low byte first, after the four header bytes. A reply of
        // any other length gives -1, which matches none of the verdicts expected below.
        return reply.size() == 8 ? reply[4] | reply[5] << 8 | reply[6] << 16 | reply[7] << 24 : -1;
    };
    EXPECT_EQ(check(MakeVersionBlock("BD_NORDVIKDASTELV1.0.0B10", "X")), 0);
    auto wrongMarker = MakeVersionBlock("BD_NORDVIKDASTELV1.0.0B10", "X");
    wrongMarker[0] = 0x2D;
    EXPECT_EQ(check(wrongMarker), 1);
    EXPECT_EQ(check(MakeVersionBlock("", "X")), 2);

    modem_->AddFault(
        {.kind = RequestKind::DownloadCheck, .action = FaultAction::CheckResult, .value = 3});
    // The block that passed above now gets the fault's value, so the fault overrides the modem's
    // own verdict.
    EXPECT_EQ(check(MakeVersionBlock("BD_NORDVIKDASTELV1.0.0B10", "X")), 3);
}

TEST_F(ModemDiagTest, KeepsDownModeAndAutorun) {
    Start({});
    // The last byte of the request is the value to keep, but that of the reply is a result: 1 goes
    // out and 0 comes back.
    EXPECT_EQ(Ask({0x4B, 0xAA, 0x00, 0x00, 0x01}), (Bytes{0x4B, 0xAA, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Ask({0x4B, 0xA1, 0x00, 0x00, 0x00}), (Bytes{0x4B, 0xA1, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Ask({0x29, 0x01, 0x00}), (Bytes{0x29, 0x01, 0x00}));
    auto report = modem_->Report();
    EXPECT_EQ(report.downMode, 1);
    EXPECT_EQ(report.autorun, 0);
    EXPECT_TRUE(report.offline);
}

// The request log and the faults know a vendor request by its subsystem and command together.
TEST_F(ModemDiagTest, LabelsVendorRequestsByTheWholeRequest) {
    Start({});
    struct Case {
        Bytes request;
        RequestKind kind;
    };
    Bytes downloadCheck{0x4B, 0xA3, 0x05, 0x00};
    // The block stays all zeros, since the label depends on the subsystem and command and not on
    // the verdict.
    downloadCheck.resize(4 + 128);
    const Case cases[] = {
        {{0x4B, 0x04, 0x0E, 0x00}, RequestKind::DiagReady},
        {{0x4B, 0x04, 0x01, 0x00}, RequestKind::DiagOther},
        {downloadCheck, RequestKind::DownloadCheck},
        {{0x4B, 0x55, 0x05, 0x00}, RequestKind::DiagOther},
        {{0x4B, 0xA3, 0x06, 0x00}, RequestKind::DiagOther},
        {{0x4B, 0xAA, 0x00, 0x00, 0x01}, RequestKind::DownMode},
        {{0x4B, 0xAA, 0x01, 0x00, 0x01}, RequestKind::DiagOther},
        {{0x4B, 0xA1, 0x00, 0x00, 0x00}, RequestKind::Autorun},
        {{0x4B, 0xA1}, RequestKind::DiagOther},
    };
    for (const auto& c : cases) {
        // The answer is ignored: a request is logged with its kind even when the modem refuses it.
        Ask(c.request);
        EXPECT_EQ(RequestKindName(modem_->Report().requests.back().kind), RequestKindName(c.kind))
            << int{c.request[1]};
    }
}

// A simulator that upgrades modems for days must not keep every request: it keeps the last ones
// and counts the rest.
TEST_F(ModemDiagTest, KeepsTheLastRequestsAndCountsEveryOne) {
    Start({});
    for (size_t i = 0; i < kKeptRequests; ++i) {
        Ask({0x01});
    }
    for (int i = 0; i < 5; ++i) {
        Ask({0x38});
    }
    const ModemReport report = modem_->Report();
    EXPECT_EQ(report.requests.size(), kKeptRequests);
    EXPECT_EQ(report.requestTotal, kKeptRequests + 5);
    EXPECT_EQ(report.requestCounts.at(RequestKind::DiagEsn), kKeptRequests);
    EXPECT_EQ(report.requestCounts.at(RequestKind::DiagVersion), 5u);
    EXPECT_EQ(report.requests.front().kind, RequestKind::DiagEsn);
    EXPECT_EQ(report.requests.back().kind, RequestKind::DiagVersion);
    EXPECT_LT(report.requests.front().time, report.requests.back().time);
    const std::string text = FormatReport(report);
    EXPECT_NE(text.find("\nrequests " + std::to_string(kKeptRequests + 5) + ", the last " +
                        std::to_string(kKeptRequests) + " of them follow\nrequest "),
              std::string::npos);
}

TEST_F(ModemDiagTest, AnswersTheDiagPortSwitchInText) {
    Start({});
    // Plain text ending in a carriage return, with no frame around it, so it goes through Exchange
    // and not through Ask.
    const std::string command = "AT$QCDMG\r";
    Bytes reply = sim_.Exchange(*port_, Bytes(command.begin(), command.end()), 100);
    EXPECT_EQ(std::string(reply.begin(), reply.end()), "AT$QCDMG\r\r\nOK\r\n");
}

// Each fault hits the first ESN request only; the second gets the plain reply (or, after a merge,
// both replies in one piece).
TEST(ModemDiagFaultTest, FaultsChangeTheReply) {
    const Bytes esn = DiagFrame({0x01});
    const Bytes esnPayload = {0x01, 0xC3, 0xB2, 0xA1, 0x80};
    const Bytes good = DiagFrame(esnPayload);
    Bytes twice = good;
    twice.insert(twice.end(), good.begin(), good.end());
    // value matters only to actions that take one, such as the error code or the delay. An empty
    // second means that the second exchange is not checked.
    struct Case {
        FaultAction action;
        uint32_t value;
        Bytes first;
        Bytes second;
    };
    const Case cases[] = {
        {FaultAction::Silence, 0, {}, good},
        {FaultAction::DropReply, 0, {}, good},
        {FaultAction::DiagError, 0x14, DiagFrame({0x14, 0x01}), good},
        {FaultAction::CorruptCrc, 0,
         EncodeFrameWithFcs(esnPayload, Fcs16(esnPayload) ^ 0x0101, false), good},
        {FaultAction::NoClosingFlag, 0, Bytes(good.begin(), good.end() - 1), good},
        {FaultAction::Delay, 100, {}, good},
        {FaultAction::Split, 0, Bytes(good.begin(), good.begin() + good.size() / 2), good},
        {FaultAction::MergeWithNext, 0, {}, twice},
        {FaultAction::Twice, 0, twice, good},
        // One byte every 5 ms: four of them within the exchange's 20 ms.
        {FaultAction::Trickle, 0, Bytes(good.begin(), good.begin() + 4), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        // Each case has its own bus and modem, so its fault meets the first ESN request again.
        SimHarness sim;
        sim.bus.AddModem(
            {.faults = {{.kind = RequestKind::DiagEsn, .action = c.action, .value = c.value}}});
        auto port = sim.OpenPort(5);
        // An exchange collects what arrives within 20 ms, so a reply delayed by 100 ms is missing
        // here and is still not due in the second exchange.
        EXPECT_EQ(sim.Exchange(*port, esn), c.first);
        if (!c.second.empty()) {
            EXPECT_EQ(sim.Exchange(*port, esn), c.second);
        }
    }
}

}  // namespace
}  // namespace varnholt::sim
