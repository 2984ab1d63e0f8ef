// varnholt-sim as a program of its own: the tool's link reaches its modem over pseudo-terminals,
// in real time, through the port links and the registry file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "link/at_channel.h"
#include "link/phone_link.h"
#include "platform/posix/posix_registry.h"
#include "platform/posix/posix_serial_device.h"
#include "platform/posix/state_folder.h"
#include "platform/real_clock.h"
#include "posix/sim_program.h"
#include "support/sim_conversation.h"
#include "support/small_image_set.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

// A file that cannot be opened gives an empty string, so a missing report fails the searches for
// expected text instead of throwing.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Whether the program published its first modem within 5 s.
bool WaitForPorts(Registry& registry, Clock& clock) {
    // 100 rounds of 50 ms make the 5 s. Port 5 is where the program puts its first modem's diag
    // port when no option says otherwise, and each round looks it up in the registry anew.
    for (int wait = 0; wait < 100; ++wait) {
        if (LookUpDriverPorts(registry).diag == 5) {
            return true;
        }
        clock.Sleep(50);
    }
    return false;
}

TEST(SimProgramTest, TheToolUpgradesItsModemOverPtys) {
    TempFolder state;
    TempFolder images;
    WriteSmallImageSet(images.Path());
    const auto report = state.Path() / "report.txt";
    // Declared after the folders, so on an early return the program is stopped before they are
    // destroyed.
    SimProgram program({"--state", state.Path().string(), "--images", images.Path().string(),
                        "--restart-ms", "1000", "--renumber", "--report", report.string()});

    RealClock clock;
    PosixRegistry registry(RegistryFilePath(state.Path()));
    // The program starts in its own process, so the registry has no ports to look up until it has
    // come up.
    ASSERT_TRUE(WaitForPorts(registry, clock));

    PosixSerialDeviceFactory devices(state.Path(), clock);
    PhoneLink link(devices.Create(), clock);
    AtChannel at(devices.Create(), clock);
    const DriverPorts after = RunToolConversation(link, at, clock, registry, images.Path());
    // The modem started with diag port 5; after the restart with --renumber the tool has to find
    // it under new numbers.
    EXPECT_EQ(after.diag, 7);
    EXPECT_EQ(after.at, 8);
    SwVersionText version{};
    ASSERT_TRUE(link.GetSwVersion(version)) << link.LastError();
    EXPECT_EQ(std::string(version.data()), SmallImageSet{}.version);
    link.Port().Close();
    at.Port().Close();

    // Stop returns only once the process has ended, so the checks below see the finished report
    // and the state folder after the program's own clean-up.
    EXPECT_EQ(program.Stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(RegistryFilePath(state.Path())));
    EXPECT_TRUE(std::filesystem::is_empty(state.Path() / "ports"));
    const std::string text = ReadText(report);
    EXPECT_NE(text.find("restarts 1\n"), std::string::npos) << text;
    for (const char* file : {"partition.mbn", "qcsblhd_cfgdata.mbn", "qcsbl.mbn", "oemsblhd.mbn",
                             "oemsbl.mbn", "amsshd.mbn", "amss.mbn", "efs.mbn", "armprg.bin"}) {
        EXPECT_NE(text.find(std::string("flashed ") + file + " "), std::string::npos) << file;
    }
    // An empty report would pass this check and the next; the searches above rule that out.
    EXPECT_EQ(text.find("differs"), std::string::npos) << text;
    EXPECT_EQ(text.find("unchecked"), std::string::npos) << text;
}

TEST(SimProgramTest, InjectsTheFaultsItIsGiven) {
    TempFolder state;
    // The fault makes the simulated modem answer ESN requests with a diag error, which the link
    // reports below as "Bad command".
    SimProgram program({"--state", state.Path().string(), "--fault", "esn*=diagerror:0x13"});
    RealClock clock;
    PosixRegistry registry(RegistryFilePath(state.Path()));
    ASSERT_TRUE(WaitForPorts(registry, clock));
    PosixSerialDeviceFactory devices(state.Path(), clock);
    PhoneLink link(devices.Create(), clock);
    ASSERT_TRUE(link.Port().Open(5, 115200, 8, 1));
    uint32_t esn = 0;
    EXPECT_FALSE(link.GetEsn(esn));
    EXPECT_EQ(link.LastError(), "Cannot Get the ESN Number of the Phone, Since Bad command");
}

// A second simulator would replace the first one's port links and registry file, and remove them
// when it stops.
TEST(SimProgramTest, ASecondSimulatorOnTheStateFolderRefusesToStart) {
    TempFolder state;
    SimProgram first({"--state", state.Path().string()});
    RealClock clock;
    PosixRegistry registry(RegistryFilePath(state.Path()));
    ASSERT_TRUE(WaitForPorts(registry, clock));

    // Its ports differ from the first one's, so the shared state folder is left as the reason to
    // refuse, not a clash of numbers.
    SimProgram second({"--state", state.Path().string(), "--diag-port", "9", "--at-port", "10"});
    // Wait gives -1 for a program that is still running after 5 s, so 1 means that the second one
    // ended by itself.
    EXPECT_EQ(second.Wait(), 1);
    // The registry entry, the port link and the clean exit show that the refused start left the
    // first simulator's files alone.
    EXPECT_EQ(LookUpDriverPorts(registry).diag, 5);
    EXPECT_TRUE(std::filesystem::exists(state.Path() / "ports" / "com5"));
    EXPECT_EQ(first.Stop(), 0);
}

TEST(SimProgramTest, BadOptionsExitWithTwo) {
    for (std::vector<std::string> options :
         {std::vector<std::string>{"--bogus"},
          {"--fault", "esn=wobble"},
          {"--fault", "partition@1+9=nak"},
          {"--imei", "12"},
          {"--modems", "0"},
          {"--diag-port", "5", "--at-port", "5"},
          {"--modems", "2", "--diag-port", "5", "--at-port", "7"}}) {
        SimProgram program(options);
        EXPECT_EQ(program.Wait(), 2) << options[0];
    }
}

}  // namespace
}  // namespace varnholt
