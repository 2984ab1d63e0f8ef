// The tool's device link against the simulated modem, in virtual time.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "link/at_channel.h"
#include "link/phone_link.h"
#include "platform/clock_thread.h"
#include "sim/firmware_identity.h"
#include "sim_harness.h"
#include "support/sim_conversation.h"
#include "support/small_image_set.h"
#include "support/temp_folder.h"

namespace varnholt::sim {
namespace {

class SimPhoneLinkTest : public ::testing::Test {
  protected:
    // Replaces any image folder in the given configuration with the fixture's own, so callers set
    // only what their test is about. It can be called again to put a second modem on the same bus.
    ModemBus::Modem Start(ModemConfig config = {}) {
        WriteSmallImageSet(images_.Path());
        config.imageSet = images_.Path();
        return sim_.bus.AddModem(std::move(config));
    }
    bool OpenDiag(int port = 5) { return link_.Port().Open(port, 115200, 8, 1); }

    // The order matters: link_ and at_ take their ports and clock from sim_, so it must be built
    // before them and destroyed after them.
    TempFolder images_;
    SimHarness sim_;
    PhoneLink link_{sim_.factory.Create(), sim_.clock};
    AtChannel at_{sim_.factory.Create(), sim_.clock};
};

TEST_F(SimPhoneLinkTest, TheWholeUpgradeConversationSucceeds) {
    // The modem starts on ports 5 and 6 and comes back from its restart on 7 and 8, so the
    // conversation has to find it again through the registry.
    auto modem = Start({.renumberOnRestart = true});
    const DriverPorts after =
        RunToolConversation(link_, at_, sim_.clock, sim_.bus.RegistryView(), images_.Path());
    EXPECT_EQ(after.diag, 7);
    EXPECT_EQ(after.at, 8);

    // No port is opened here: the conversation leaves the link connected to the restarted modem,
    // and these reads show the firmware it now runs.
    SwVersionText version{};
    ASSERT_TRUE(link_.GetSwVersion(version));
    EXPECT_EQ(std::string(version.data()), SmallImageSet{}.version);
    BuildIdText buildId{};
    ASSERT_TRUE(link_.GetExtBuildId(buildId));
    EXPECT_EQ(std::string(buildId.data()), SmallImageSet{}.buildId);

    const auto report = modem.Report();
    EXPECT_EQ(report.flashed.size(), 9u);
    for (const auto& [file, image] : report.flashed) {
        EXPECT_TRUE(image.closed && image.matchesFile == true) << file;
    }
    EXPECT_EQ(report.restarts, 1u);
    EXPECT_TRUE(report.nvNow.Items().empty());  // the EFS erase wiped it
    EXPECT_EQ(report.downMode, 1);
    EXPECT_EQ(report.autorun, 0);
}

// The call returns false, and the modem's own status still reaches the caller beside the error
// text. Reads and writes have separate wordings.
TEST_F(SimPhoneLinkTest, NvStatusesReachTheCaller) {
    Start();
    ASSERT_TRUE(OpenDiag());
    NvData data{};
    uint16_t status = 0;
    EXPECT_FALSE(link_.NvRead(453, data, status));  // inactive in the default population
    EXPECT_EQ(status, 5);
    EXPECT_EQ(link_.LastError(), "cannot read #453 NV Item, since Variable was not active");
    // The data is whatever the failed read left, which does not matter because the item refuses
    // any write.
    EXPECT_FALSE(link_.NvWrite(0, data, status));  // read-only
    EXPECT_EQ(status, 7);
    EXPECT_EQ(link_.LastError(),
              "Cannot Write #0 NVItem, Since Parameter is write-protected and thus read only");
}

TEST_F(SimPhoneLinkTest, TheDiagPortSwitchIsAnswered) {
    Start();
    ASSERT_TRUE(OpenDiag());
    EXPECT_TRUE(link_.SwitchPortToDiag());
}

// A modem whose DIAG port comes up speaking AT answers DIAG only after the switch, which
// CheckCommunication falls back to; the switch holds until the modem restarts.
TEST_F(SimPhoneLinkTest, ADiagPortThatSpeaksAtAnswersDiagAfterTheSwitch) {
    Start({.diagPortStartsInAt = true, .restartMs = 1000});
    ASSERT_TRUE(OpenDiag());
    uint32_t esn = 0;
    // The second pass shows that the restart undid the switch: the first ESN read fails again
    // until CheckCommunication has switched the port once more.
    for (int start = 0; start < 2; ++start) {
        EXPECT_FALSE(link_.GetEsn(esn)) << start;
        EXPECT_TRUE(link_.CheckCommunication()) << start;
        EXPECT_TRUE(link_.GetEsn(esn)) << start;
        EXPECT_EQ(esn, ModemConfig{}.esn);
        ASSERT_TRUE(link_.ResetPhone());
        // Longer than the 1000 ms restart, so the modem is back before its port is opened again.
        sim_.clock.Sleep(1500);
        link_.Port().Close();
        ASSERT_TRUE(OpenDiag());
    }
}

// Each fault kind, injected into the request it is meant for, gives the link's failure text.
TEST_F(SimPhoneLinkTest, FaultsGiveTheLinksFailureTexts) {
    const std::string noReply = "Port Cannot Receive Desired Data from the Phone";
    // Each case pairs one fault with a request that must fail and the exact text that LastError
    // must then give.
    struct Case {
        const char* name;
        Fault fault;
        std::function<bool(PhoneLink&)> request;
        std::string text;
    };
    auto esn = [](PhoneLink& link) {
        uint32_t value = 0;
        return link.GetEsn(value);
    };
    auto nvRead = [](PhoneLink& link) {
        NvData data{};
        uint16_t status = 0;
        return link.NvRead(22, data, status);
    };
    const std::string esnText = "Cannot Get the ESN Number of the Phone, Since ";
    // Two pairs share a text because the link cannot tell them apart. A split reply looks like one
    // without its end flag, since the first part is taken as the whole. A reply 400 ms late looks
    // like silence, since the link has stopped waiting by then.
    const Case cases[] = {
        {"silence", {.kind = RequestKind::DiagEsn}, esn, esnText + noReply},
        {"diag error",
         {.kind = RequestKind::DiagEsn, .action = FaultAction::DiagError, .value = 0x13},
         esn,
         esnText + "Bad command"},
        {"spc error",
         {.kind = RequestKind::DiagEsn, .action = FaultAction::DiagError, .value = 0x42},
         esn,
         esnText + "the correct SPC has not yet been entered to unlock service programming"},
        {"corrupted crc",
         {.kind = RequestKind::DiagEsn, .action = FaultAction::CorruptCrc},
         esn,
         esnText + "the Received Data is Wrong with Wrong CRC Checksum"},
        {"no closing flag",
         {.kind = RequestKind::DiagEsn, .action = FaultAction::NoClosingFlag},
         esn,
         esnText + "the Received Data is Wrong without End Flag(0x7e)"},
        {"split reply",
         {.kind = RequestKind::DiagEsn, .action = FaultAction::Split},
         esn,
         esnText + "the Received Data is Wrong without End Flag(0x7e)"},
        {"late reply",
         {.kind = RequestKind::DiagEsn, .action = FaultAction::Delay, .value = 400},
         esn,
         esnText + noReply},
        {"nv status",
         {.kind = RequestKind::NvRead,
          .item = 22,
          .times = 0,
          .action = FaultAction::NvStatus,
          .value = 4},
         nvRead,
         "cannot read #22 NV Item, since Command failed, reason other than NVM was full"},
        {"nv error reply",
         {.kind = RequestKind::NvRead, .times = 0, .action = FaultAction::DiagError, .value = 0x14},
         nvRead,
         "cannot read #22 NVItem, since The Request packet has invalid or inconsistent parameters"},
        {"download check result",
         {.kind = RequestKind::DownloadCheck, .action = FaultAction::CheckResult, .value = 2},
         [](PhoneLink& link) {
             return link.DownloadCheck(MakeVersionBlock("V", "B"), kDownloadCheckSubsystem);
         },
         "Cannot pass the download check, Since main ver error"},
        {"autorun silence",
         {.kind = RequestKind::Autorun},
         [](PhoneLink& link) { return link.SetAutorun(1); },
         "Cannot Set Autorun , Since " + noReply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bus, clock and link for each case, so that neither a leftover fault nor a late
        // reply can reach the next one.
        SimHarness sim;
        sim.bus.AddModem({.faults = {c.fault}});
        PhoneLink link(sim.factory.Create(), sim.clock);
        ASSERT_TRUE(link.Port().Open(5, 115200, 8, 1));
        EXPECT_FALSE(c.request(link));
        EXPECT_EQ(link.LastError(), c.text);
    }
}

TEST_F(SimPhoneLinkTest, MergedRepliesFailTheRequestThatGetsThem) {
    // The reply to the first request is held back and delivered together with the second. The
    // first read therefore fails for want of a reply, and the second gets two replies at once and
    // fails its checksum. Nothing is left over, so the third read succeeds.
    Start({.faults = {{.kind = RequestKind::DiagEsn, .action = FaultAction::MergeWithNext}}});
    ASSERT_TRUE(OpenDiag());
    uint32_t esn = 0;
    EXPECT_FALSE(link_.GetEsn(esn));
    EXPECT_FALSE(link_.GetEsn(esn));
    EXPECT_EQ(link_.LastError(),
              "Cannot Get the ESN Number of the Phone, Since the Received Data is Wrong with Wrong "
              "CRC Checksum");
    EXPECT_TRUE(link_.GetEsn(esn));
}

// A search thread and a job may talk to the two ports of one modem at the same time.
TEST_F(SimPhoneLinkTest, BothPortsServeTwoThreadsAtOnce) {
    Start();
    ASSERT_TRUE(OpenDiag());
    ASSERT_TRUE(at_.Port().Open(6, 115200, 8, 1));
    // Each counter is written by one thread and read only after both have been joined, so neither
    // needs a lock.
    int esnReads = 0;
    int versionReads = 0;
    std::thread diag = StartClockThread(sim_.clock, [&] {
        for (int i = 0; i < 40; ++i) {
            uint32_t esn = 0;
            // Adds one only when the read succeeded and gave the right value, so mixed-up replies
            // lower the count as well as lost ones.
            esnReads += link_.GetEsn(esn) && esn == ModemConfig{}.esn;
        }
    });
    std::thread at = StartClockThread(sim_.clock, [&] {
        for (int i = 0; i < 10; ++i) {
            std::string version;
            versionReads += at_.GetVersion(version) && version == ModemConfig{}.factoryVersion;
        }
    });
    diag.join();
    at.join();
    EXPECT_EQ(esnReads, 40);
    EXPECT_EQ(versionReads, 10);
}

// A modem taken to its boot loader, for the DLOAD and streaming faults.
class SimDownloadFaultTest : public SimPhoneLinkTest {
  protected:
    // Leaves the link's port open, with the boot loader ready to answer. The wait is needed
    // because the switch is acknowledged before the boot loader has started.
    void SetUp() override {
        modem_.emplace(Start());
        ASSERT_TRUE(OpenDiag());
        ASSERT_TRUE(link_.SwitchToDownloader());
        sim_.clock.Sleep(2500);
    }
    // The eight magic bytes are enough for the simulated modem to accept a go, so no real
    // programmer file is sent. The go takes the address as two halves, 0x0080 and 0 for
    // 0x00800000.
    void StartProgrammer() {
        std::vector<uint8_t> programmer(kProgrammerMagic.begin(), kProgrammerMagic.end());
        ASSERT_TRUE(link_.DloadWrite(programmer.data(), kProgrammerLoadAddress, 8));
        ASSERT_TRUE(link_.DloadGo(0x0080, 0));
        sim_.clock.Sleep(1000);
        ASSERT_TRUE(link_.StreamHello()) << link_.LastError();
    }
    // Goes through the order that the programmer insists on: security mode, partition table, open.
    // Type 3 is used because it needs no header. StartProgrammer must have run first.
    void OpenImage() {
        uint8_t table[4] = {1, 2, 3, 4};
        ASSERT_TRUE(link_.StreamSecurityMode());
        ASSERT_TRUE(link_.StreamPartitionTable(table, 4));
        ASSERT_TRUE(link_.StreamOpenMultiImage(3, nullptr, 0));
    }
    // The block starts with the HDLC flag and escape bytes, so each write also shows that the
    // framing escapes them. The other fourteen bytes are zero.
    bool WriteBlock(uint32_t address = 0) {
        uint8_t block[16] = {0x7E, 0x7D};
        return link_.StreamWrite(block, address, sizeof block);
    }

    std::optional<ModemBus::Modem> modem_;
};

TEST_F(SimDownloadFaultTest, BootLoaderRefusals) {
    // The address below is the right one; the refusal comes from the fault alone. Since the fault
    // refuses the write, no programmer reaches RAM, which the go further down depends on.
    modem_->AddFault(
        {.kind = RequestKind::DloadWrite, .times = 0, .action = FaultAction::Nak, .value = 2});
    uint8_t data[4] = {};
    EXPECT_FALSE(link_.DloadWrite(data, kProgrammerLoadAddress, 4));
    EXPECT_EQ(link_.LastError(),
              "Write a Block of Data to Memory Failed, Since destination address is invalid");
    // A go with no flash programmer in RAM.
    EXPECT_FALSE(link_.DloadGo(0x0080, 0));
    EXPECT_EQ(link_.LastError(),
              "Cannot begin execution at an address, Since operation did not succeed");
    // A reply without its opening flag is still accepted.
    modem_->AddFault({.kind = RequestKind::DloadNop, .action = FaultAction::NoOpeningFlag});
    EXPECT_TRUE(link_.DloadNop()) << link_.LastError();
}

TEST_F(SimDownloadFaultTest, ProgrammerRefusesWritesOutOfOrder) {
    StartProgrammer();
    // The programmer is running but no image has been opened.
    EXPECT_FALSE(WriteBlock());
    EXPECT_EQ(link_.LastError(),
              "Write a Block of Data to Memory Failed, Since Command out of sequence");
}

TEST_F(SimDownloadFaultTest, StreamWriteFaults) {
    StartProgrammer();
    OpenImage();
    struct Case {
        const char* name;
        FaultAction action;
        uint32_t value;
        bool written;
        std::string text;
        bool waitedWindow = false;
    };
    const std::string unacknowledged =
        "Write a Block of Data to Memory Failed, Since the Phone did not acknowledge the block "
        "within ";
    const Case cases[] = {
        {"error code", FaultAction::StreamError, 10, false,
         "Write a Block of Data to Memory Failed, Since Write-verify failed"},
        {"unknown error code", FaultAction::StreamError, 6, false,
         "Write a Block of Data to Memory Failed, Since Illegal reason"},
        {"corrupted crc", FaultAction::CorruptCrc, 0, false,
         "Write a Block of Data to Memory Failed, Since the Received Data is Wrong with CRC "
         "Checksum"},
        {"missing acknowledgement", FaultAction::DropReply, 0, false, unacknowledged, true},
        {"late acknowledgement", FaultAction::Delay, 3500, false, unacknowledged, true},
    };
    uint32_t address = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modem_->AddFault({.kind = RequestKind::StreamWrite, .action = c.action, .value = c.value});
        EXPECT_EQ(WriteBlock(address), c.written);
        EXPECT_EQ(link_.LastError().substr(0, c.text.size()), c.text);
        if (c.waitedWindow) {
            // No acknowledgement within the window: it ran its whole 3000 ms.
            EXPECT_GE(std::stoi(link_.LastError().substr(c.text.size())), 3000);
        }
        address += 16;
        sim_.clock.Sleep(1000);
    }
    // A late acknowledgement arrives with a later block's and is accepted with it.
    EXPECT_TRUE(WriteBlock(address)) << link_.LastError();
}

TEST_F(SimDownloadFaultTest, ProgrammerSilenceAndRestartFaults) {
    // Both faults are set before the programmer starts, so they are in place for its first
    // request. The silence has times at 0 so that a repeated hello meets it as well.
    modem_->AddFault(
        {.kind = RequestKind::StreamHello, .times = 0, .action = FaultAction::Silence});
    modem_->AddFault({.kind = RequestKind::Restart, .action = FaultAction::NeverReturn});
    std::vector<uint8_t> programmer(kProgrammerMagic.begin(), kProgrammerMagic.end());
    ASSERT_TRUE(link_.DloadWrite(programmer.data(), kProgrammerLoadAddress, 8));
    ASSERT_TRUE(link_.DloadGo(0x0080, 0));
    sim_.clock.Sleep(1000);
    EXPECT_FALSE(link_.StreamHello());
    EXPECT_EQ(link_.LastError(), "Port Cannot Receive Desired Data from the Phone");
    // The reset is answered although no hello ever succeeded.
    EXPECT_TRUE(link_.StreamReset());
    // A minute of virtual time, far beyond an ordinary restart. A port number of 0 then means that
    // the registry lists no DIAG port.
    sim_.clock.Sleep(60000);
    EXPECT_EQ(LookUpDriverPorts(sim_.bus.RegistryView()).diag, 0);
    EXPECT_EQ(modem_->Report().phase, ModemPhase::Gone);
}

// A modem that an upgrade cut off half-way: only the DIAG port, speaking what its phase speaks.
TEST_F(SimPhoneLinkTest, AModemStartsWhereAnUpgradeLeftIt) {
    auto download = Start({.startIn = StartIn::Download});
    ASSERT_TRUE(OpenDiag());
    // The boot loader does not answer DIAG requests, but it does answer its own nop.
    EXPECT_FALSE(link_.CheckCommunication());
    EXPECT_TRUE(link_.DloadNop());
    EXPECT_EQ(download.Report().phase, ModemPhase::Downloader);
    EXPECT_FALSE(download.Report().atPresent);
    // The link has a single port, which must be released before it can open the second modem's.
    link_.Port().Close();

    // Ports 9 and 10 keep this modem clear of the first, which is still on the bus.
    auto programmer = Start({.startIn = StartIn::Programmer, .diagPort = 9, .atPort = 10});
    ASSERT_TRUE(OpenDiag(9));
    // The programmer does not answer the boot loader's nop. It takes a hello straight away, with
    // nothing loaded beforehand.
    EXPECT_FALSE(link_.DloadNop());
    EXPECT_TRUE(link_.StreamHello());
    EXPECT_TRUE(link_.StreamNop());
    EXPECT_EQ(programmer.Report().phase, ModemPhase::Programmer);
    EXPECT_FALSE(programmer.Report().atPresent);
}

}  // namespace
}  // namespace varnholt::sim
