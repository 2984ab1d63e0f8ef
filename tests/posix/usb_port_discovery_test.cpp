// Real modems on Linux: their tty interfaces found in a fake sysfs, published as port links and
// registry entries, and found by the port search as it finds every modem.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "link/service_code.h"
#include "platform/posix/linux_port_checks.h"
#include "platform/posix/posix_registry.h"
#include "platform/posix/posix_serial_device.h"
#include "platform/posix/state_folder.h"
#include "platform/posix/usb_port_publisher.h"
#include "platform/posix/usb_port_watch.h"
#include "platform/posix/usb_serial_interfaces.h"
#include "platform/virtual_clock.h"
#include "posix/fake_sysfs.h"
#include "posix/pty_pair.h"
#include "posix/scoped_environment.h"
#include "posix/sim_program.h"
#include "support/temp_folder.h"
#include "worker/modem_ports.h"
#include "worker/workbench.h"

namespace varnholt {
namespace {

// Must stay equal to the "05c6" that PlugModem writes into the fake sysfs, or the searches here
// would find no modem.
constexpr uint16_t kVendor = 0x05C6;

// The port search never opens a port here.
class NoDevices : public SerialDeviceFactory {
  public:
    std::unique_ptr<SerialDevice> Create() override { return nullptr; }
};

// A file that cannot be opened gives an empty string; it does not fail the test.
std::string ReadTextFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// One fake machine per test. Interfaces found in sysfs_ go through publisher_ into links and a
// registry file under state_, and bench_ searches them through registry_, so a test changes the
// bus, publishes and then searches. The members are declared in the order they need each other:
// the folders before what takes their paths, and clock_, registry_ and devices_ before bench_.
class UsbPortDiscoveryTest : public testing::Test {
  protected:
    // Scans anew at each call, so a test sees what it plugged or removed since the last one.
    std::vector<UsbSerialInterface> Interfaces() {
        return FindUsbSerialInterfaces(sysfs_.Sys(), kVendor);
    }

    // Publishes the whole present set, so a device removed since the last call loses its ports. A
    // failed assertion here leaves just this helper; the calling test runs on.
    void Publish() {
        std::string reason;
        ASSERT_TRUE(publisher_.Publish(Interfaces(), reason)) << reason;
    }

    // What the port search finds: DIAG and DATA port numbers, 0 for nothing found.
    std::pair<int, int> Search() {
        // Zeroed first, so that ports left by an earlier search cannot pass for a new find.
        LineContext& line = bench_.Line(0);
        line.SetDiagPort(0);
        line.SetDataPort(0);
        FindModemPorts(line);
        return {line.DiagPort(), line.DataPort()};
    }

    // The error code overload gives an empty path where there is no link, so comparing with ""
    // checks that a port is not published.
    std::filesystem::path LinkTarget(int port) {
        std::error_code error;
        return std::filesystem::read_symlink(PortLinkPath(state_.Path(), port), error);
    }

    // The modem as it shows itself normally: DIAG, AT and a third (NMEA) interface.
    void PlugModem(const std::string& place, const std::vector<std::string>& ttys,
                   const std::string& product = "9002") {
        // A tty's place in the list becomes its interface number: {"ttyUSB0", "ttyUSB1"} are
        // interfaces 0 and 1. The device number grows with each plug, so a modem plugged again at
        // the same place comes back under a new one.
        sysfs_.AddDevice(place, "05c6", product, next_++);
        for (size_t i = 0; i < ttys.size(); ++i) {
            sysfs_.AddTty(place, static_cast<int>(i), ttys[i]);
        }
    }

    TempFolder root_;
    TempFolder state_;
    FakeSysfs sysfs_{root_.Path()};
    UsbPortPublisher publisher_{state_.Path(), sysfs_.Dev(), UsbPortRoles{}, kVendor};
    VirtualClock clock_;
    // Reads two files as one registry: the first is where the simulator's entries are, the second
    // is the publisher's own. A search thus sees simulated and real modems together.
    PosixRegistry registry_{
        std::vector{RegistryFilePath(state_.Path()), UsbPortsRegistryPath(state_.Path())}};
    NoDevices devices_;
    Workbench bench_{clock_, registry_, devices_, ServiceCode{}};
    int next_ = 2;
};

TEST_F(UsbPortDiscoveryTest, FindsOnlyTheTtysOfDevicesWithTheVendorId) {
    PlugModem("1-2", {"ttyUSB0", "ttyUSB1", "ttyUSB2"});
    sysfs_.AddDevice("1-3", "0403", "6001", 9);  // a USB serial adapter of another maker
    sysfs_.AddTty("1-3", 0, "ttyUSB3");
    sysfs_.AddPlatformTty("ttyS0");
    PlugModem("1-1.4", {"ttyACM0", "ttyACM1"}, "9008");

    // Whole vectors are compared, so the order counts too: the modem plugged last, with the ttyACM
    // names, comes first. The last field is the device's major and minor number, by which udev's
    // data files are named further down.
    const std::vector<UsbSerialInterface> expected = {
        {"ttyACM0", "1-1.4", 0x9008, 0, "166:4"}, {"ttyACM1", "1-1.4", 0x9008, 1, "166:5"},
        {"ttyUSB0", "1-2", 0x9002, 0, "188:0"},   {"ttyUSB1", "1-2", 0x9002, 1, "188:1"},
        {"ttyUSB2", "1-2", 0x9002, 2, "188:2"},
    };
    EXPECT_EQ(Interfaces(), expected);
    // A sysfs root that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(FindUsbSerialInterfaces(root_.Path() / "nothing", kVendor).empty());
}

TEST_F(UsbPortDiscoveryTest, PortSearchFindsThePublishedModem) {
    PlugModem("1-2", {"ttyUSB0", "ttyUSB1", "ttyUSB2"});
    Publish();
    // Numbering starts at COM40 here. With the default roles interface 0 is DIAG and interface 1
    // is AT, hence 40 and 41.
    EXPECT_EQ(Search(), std::make_pair(40, 41));
    EXPECT_EQ(LinkTarget(40), sysfs_.Dev() / "ttyUSB0");
    EXPECT_EQ(LinkTarget(41), sysfs_.Dev() / "ttyUSB1");
    EXPECT_EQ(LinkTarget(42), "") << "the third interface is neither DIAG nor AT";
    // The entry is put together from the vendor 05C6, the product 9002, interface 0 as MI_00 and
    // the bus place 1-2.
    EXPECT_EQ(
        registry_.ReadString("SYSTEM\\CurrentControlSet\\Services\\ORVANEusbser6k\\Enum", "0"),
        "USB\\VID_05C6&PID_9002&MI_00\\1-2");
}

TEST_F(UsbPortDiscoveryTest, ReEnumeratedModemKeepsItsComNumbers) {
    PlugModem("1-2", {"ttyUSB0", "ttyUSB1"});
    Publish();
    sysfs_.RemoveDevice("1-2");
    // With no interface left, publishing takes away the links and the publisher's registry file as
    // well.
    Publish();
    EXPECT_EQ(Search(), std::make_pair(0, 0)) << "gone while it restarts";
    EXPECT_EQ(LinkTarget(40), "");
    EXPECT_FALSE(std::filesystem::exists(UsbPortsRegistryPath(state_.Path())));

    // Back in its boot loader, under another product id and new tty numbers.
    PlugModem("1-2", {"ttyUSB3", "ttyUSB4"}, "9008");
    Publish();
    // Product id and tty names have both changed; the bus place and the interface numbers have
    // not, and the modem gets 40 and 41 again.
    EXPECT_EQ(Search(), std::make_pair(40, 41));
    EXPECT_EQ(LinkTarget(40), sysfs_.Dev() / "ttyUSB3");
    EXPECT_EQ(LinkTarget(41), sysfs_.Dev() / "ttyUSB4");

    // A later run of the program in the same state folder gives the same numbers.
    UsbPortPublisher later(state_.Path(), sysfs_.Dev(), UsbPortRoles{}, kVendor);
    // Takes the published ports away but must not lose the numbers given out: `later` still has to
    // arrive at 40 and 41 from what the state folder keeps.
    publisher_.Unpublish();
    sysfs_.RemoveDevice("1-2");
    PlugModem("1-2", {"ttyUSB0", "ttyUSB1"});
    std::string reason;
    ASSERT_TRUE(later.Publish(Interfaces(), reason)) << reason;
    EXPECT_EQ(Search(), std::make_pair(40, 41));
}

TEST_F(UsbPortDiscoveryTest, TheModemPluggedInLastIsFound) {
    PlugModem("1-2", {"ttyUSB0", "ttyUSB1"});
    Publish();
    PlugModem("1-1", {"ttyUSB2", "ttyUSB3"});  // sorts first on the bus, but came later
    Publish();
    // The first modem keeps 40 and 41, so the new one gets the next two. The search must prefer
    // the newcomer over the lower numbers, and fall back to the first modem once the newcomer is
    // gone.
    EXPECT_EQ(Search(), std::make_pair(42, 43));
    sysfs_.RemoveDevice("1-1");
    Publish();
    EXPECT_EQ(Search(), std::make_pair(40, 41));
}

TEST_F(UsbPortDiscoveryTest, InterfaceRolesFollowTheSettings) {
    PlugModem("1-2", {"ttyUSB0", "ttyUSB1", "ttyUSB2"});
    // Interface 2 is DIAG and interface 0 is AT, so the links must lead to ttyUSB2 and ttyUSB0.
    // The numbers themselves do not matter here, which is why the test follows the links of
    // whatever the search returns.
    UsbPortPublisher swapped(state_.Path(), sysfs_.Dev(), UsbPortRoles{2, 0}, kVendor);
    std::string reason;
    ASSERT_TRUE(swapped.Publish(Interfaces(), reason)) << reason;
    const auto [diag, at] = Search();
    EXPECT_EQ(LinkTarget(diag), sysfs_.Dev() / "ttyUSB2");
    EXPECT_EQ(LinkTarget(at), sysfs_.Dev() / "ttyUSB0");
}

// A CDC ACM modem has a control interface with the tty and a data interface per port: its ports
// sit on interfaces 0 and 2, and no tty on 1 answers to the AT port's default number.
TEST_F(UsbPortDiscoveryTest, ACdcAcmModemPairsItsPortsByTheirOrder) {
    sysfs_.AddDevice("1-2", "05c6", "9002", next_++);
    sysfs_.AddTty("1-2", 0, "ttyACM0");
    sysfs_.AddInterface("1-2", 1);
    sysfs_.AddTty("1-2", 2, "ttyACM1");
    sysfs_.AddInterface("1-2", 3);
    // Which interface each role gets, as the drivers' registry entries say.
    const struct {
        UsbPortRoles roles;
        const char* diag;
        const char* at;
    } cases[] = {
        {{0, 1}, "MI_00", "MI_02"},
        {{1, 0}, "MI_02", "MI_00"},  // the lower number's role comes first
        {{2, 0}, "MI_02", "MI_00"},  // both numbers have a tty: they hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diag);
        TempFolder state;
        UsbPortPublisher publisher(state.Path(), sysfs_.Dev(), c.roles, kVendor);
        std::string reason;
        ASSERT_TRUE(publisher.Publish(Interfaces(), reason)) << reason;
        PosixRegistry registry(std::vector{UsbPortsRegistryPath(state.Path())});
        const auto instance = [&](const char* service) {
            return registry.ReadString(
                std::string("SYSTEM\\CurrentControlSet\\Services\\") + service + "\\Enum", "0");
        };
        EXPECT_EQ(instance("ORVANEusbser6k"),
                  std::string("USB\\VID_05C6&PID_9002&") + c.diag + "\\1-2");
        EXPECT_EQ(instance("ORVANEusbmdm6k"),
                  std::string("USB\\VID_05C6&PID_9002&") + c.at + "\\1-2");
    }
    Publish();
    EXPECT_EQ(Search(), std::make_pair(40, 41));
    EXPECT_EQ(
        registry_.ReadString("SYSTEM\\CurrentControlSet\\Services\\ORVANEusbmdm6k\\Enum", "0"),
        "USB\\VID_05C6&PID_9002&MI_02\\1-2");
}

// The settings are read as /dev/serial/by-id shows the interfaces: "-if0a-" is interface 10.
TEST(UsbPortRolesFromSettingsTest, ReadsTheInterfaceNumbersInHex) {
    const struct {
        std::optional<std::string> diag, at;
        bool read;
        UsbPortRoles roles;
    } cases[] = {
        {std::nullopt, std::nullopt, true, {0, 1}},
        {"00", "02", true, {0, 2}},
        {"0a", "10", true, {10, 16}},
        {"ff", "", true, {255, 1}},
        {"1", "01", false, {}},  // the same interface
        {"g", std::nullopt, false, {}},
        {"-1", std::nullopt, false, {}},
        {"100", std::nullopt, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diag.value_or("unset"));
        ScopedEnvironment environment(
            {{"VARNHOLT_DIAG_INTERFACE", c.diag}, {"VARNHOLT_AT_INTERFACE", c.at}});
        UsbPortRoles roles;
        std::string reason;
        ASSERT_EQ(UsbPortRolesFromSettings(roles, reason), c.read) << reason;
        if (c.read) {
            EXPECT_EQ(roles.diagInterface, c.roles.diagInterface);
            EXPECT_EQ(roles.atInterface, c.roles.atInterface);
        } else {
            EXPECT_NE(reason.find("VARNHOLT_"), std::string::npos);
        }
    }
}

TEST_F(UsbPortDiscoveryTest, LeavesTheSimulatorsPortsAlone) {
    SimProgram sim({"--state", state_.Path().string(), "--diag-port", "40", "--at-port", "6"});
    // The simulator starts in real time, which the fixture's virtual clock cannot wait for. 100
    // tries of 50 ms give it about five seconds.
    RealClock clock;
    for (int wait = 0; wait < 100 && Search().first != 40; ++wait) {
        clock.Sleep(50);
    }
    ASSERT_EQ(Search(), std::make_pair(40, 6)) << "the simulator publishes its modem";
    // Taken before the publisher runs, to show afterwards that publishing and unpublishing left
    // the simulator's file and link as they were.
    const std::string simRegistry = ReadTextFile(RegistryFilePath(state_.Path()));
    const auto simLink = LinkTarget(40);

    PlugModem("1-2", {"ttyUSB0", "ttyUSB1"});
    Publish();
    // COM40 is taken, so the numbers move up by one to 41 and 42.
    EXPECT_EQ(Search(), std::make_pair(41, 42)) << "the real modem, around the simulator's COM40";
    publisher_.Unpublish();
    EXPECT_EQ(ReadTextFile(RegistryFilePath(state_.Path())), simRegistry);
    EXPECT_EQ(LinkTarget(40), simLink);
    EXPECT_EQ(Search(), std::make_pair(40, 6));
}

TEST_F(UsbPortDiscoveryTest, ModemManagerIsNamedForPortsItWouldProbe) {
    PlugModem("1-2", {"ttyUSB0", "ttyUSB1"});
    // Points the checks at folders of the test in place of the machine's own /proc and udev data,
    // so the result does not depend on what runs here.
    const LinuxRoots roots{sysfs_.Sys(), sysfs_.Dev(), root_.Path() / "proc",
                           root_.Path() / "udev"};
    auto write = [](const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    };
    // A running program is known by its comm file under a process folder; with systemd alone there
    // is nobody to probe the ports.
    write(roots.proc / "1/comm", "systemd\n");
    EXPECT_TRUE(CheckModemPorts(Interfaces(), roots).empty()) << "ModemManager does not run";

    write(roots.proc / "812/comm", "ModemManager\n");
    // The files are named after the character device: c188:0 is ttyUSB0 and c188:1 is ttyUSB1.
    // Only the first carries the ignore property, so the two ports give one problem, which names
    // ttyUSB1.
    write(roots.udevData / "c188:0", "E:ID_VENDOR_ID=05c6\nE:ID_MM_DEVICE_IGNORE=1\n");
    write(roots.udevData / "c188:1", "E:ID_VENDOR_ID=05c6\n");
    const auto problems = CheckModemPorts(Interfaces(), roots);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, PortProblemKind::ModemManagerProbes);
    const std::string& text = problems[0].text;
    EXPECT_NE(text.find((sysfs_.Dev() / "ttyUSB1").string()), std::string::npos) << text;
    EXPECT_EQ(text.find("ttyUSB0"), std::string::npos) << "the rule keeps it away: " << text;
    EXPECT_NE(text.find("systemctl stop ModemManager"), std::string::npos) << text;
}

TEST_F(UsbPortDiscoveryTest, WatchPublishesEveryRoundAndSaysEachProblemOnce) {
    const LinuxRoots roots{sysfs_.Sys(), sysfs_.Dev(), root_.Path() / "proc",
                           root_.Path() / "udev"};
    std::filesystem::create_directories(roots.proc / "812");
    std::ofstream(roots.proc / "812/comm") << "ModemManager\n";
    std::vector<std::string> notices;
    // The watch has a publisher of its own on the same state folder, so Search sees what it
    // publishes; publisher_ takes no part in this test.
    UsbPortWatch watch(clock_, roots, UsbPortPublisher(state_.Path(), sysfs_.Dev(), {}, kVendor),
                       {kVendor, 0x2000},
                       [&](const std::string& text) { notices.push_back(text); });

    watch.Refresh();
    EXPECT_EQ(Search(), std::make_pair(0, 0));
    EXPECT_TRUE(notices.empty()) << "no modem, nothing to probe";
    PlugModem("1-2", {"ttyUSB0", "ttyUSB1"});
    watch.Refresh();
    EXPECT_EQ(Search(), std::make_pair(40, 41));
    sysfs_.RemoveDevice("1-2");
    PlugModem("1-2", {"ttyUSB2", "ttyUSB3"});
    watch.Refresh();
    EXPECT_EQ(LinkTarget(40), sysfs_.Dev() / "ttyUSB2");
    // Two rounds found a modem that ModemManager would probe, the second under other tty names,
    // and still one notice is expected.
    ASSERT_EQ(notices.size(), 1u) << "said once, not at every round";
    EXPECT_NE(notices[0].find("ModemManager"), std::string::npos) << notices[0];
}

// Root may open anything and past any exclusive hold, so such checks run as nobody in a child
// process. Returns the child's wait status; what it wrote goes to `output`.
int RunAsNobody(const std::function<std::string()>& body, std::string& output) {
    // The child's findings come back as text through this pipe, since a gtest failure recorded in
    // the child would never reach the parent's results.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group. Without root the child keeps the user it has.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        const std::string found = body();
        // _exit skips the exit handlers and static destructors copied from the parent. Statuses 3
        // and 4 tell a failed change of user from a short write.
        _exit(write(pipeEnds[1], found.data(), found.size()) == static_cast<ssize_t>(found.size())
                  ? 0
                  : 4);
    }
    // While the parent holds a write end itself, the read loop below would never see the end of
    // the pipe.
    close(pipeEnds[1]);
    char chunk[512];
    // Drained before waitpid: a child with more output than the pipe holds blocks in write until
    // someone reads, and would never exit.
    for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
        output.append(chunk, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}

TEST_F(UsbPortDiscoveryTest, PortsAndDevicesWithoutAccessNameTheFix) {
    PlugModem("1-2", {"ttyUSB0", "ttyUSB1"});
    sysfs_.AddDevice("1-3", "05c6", "2000", 7);  // the modem as a CD-ROM, which the re-plug resets
    // Lets the child pass through the folder to the nodes below it, so that a refusal comes from a
    // node's own mode. The mode is set back once the child has ended.
    std::filesystem::permissions(root_.Path(), std::filesystem::perms(0755));
    chmod((sysfs_.Dev() / "ttyUSB0").c_str(), 0666);
    chmod((sysfs_.Dev() / "ttyUSB1").c_str(), 0600);
    // Device number 7 makes this node 001/007. Others may read but not write it, and the re-plug
    // check has to report that as denied.
    chmod((sysfs_.Dev() / "bus/usb/001/007").c_str(), 0644);
    const LinuxRoots roots{sysfs_.Sys(), sysfs_.Dev(), root_.Path() / "proc",
                           root_.Path() / "udev"};
    // Looked up before the fork, so the child's checks deal with access to the ports and not with
    // finding them.
    const auto interfaces = Interfaces();

    std::string text;
    const int status = RunAsNobody(
        [&] {
            std::string found;
            for (const auto& problem : CheckModemPorts(interfaces, roots)) {
                found += problem.text + "\n";
            }
            for (const auto& problem : CheckReplugAccess(kVendor, 0x2000, roots)) {
                found += problem.text + "\n";
            }
            return found;
        },
        text);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::filesystem::permissions(root_.Path(), std::filesystem::perms(0700));

    EXPECT_NE(text.find("ttyUSB1: permission denied"), std::string::npos) << text;
    EXPECT_EQ(text.find("ttyUSB0"), std::string::npos) << text;
    EXPECT_NE(text.find("dialout"), std::string::npos) << text;
    EXPECT_NE(text.find("001/007: permission denied. The upgrade goes on without re-plugging"),
              std::string::npos)
        << text;
}

// The modem's ports are ptys here, reached through its /dev nodes. Another program's exclusive
// hold is said once while it lasts and again when the port is taken anew; this process's own
// hold, which refuses a second open the same way, never.
TEST_F(UsbPortDiscoveryTest, PortHeldByAnotherProgramIsNamedOncePerHold) {
    PtyPair diag(root_.Path() / "pty", 0);
    PtyPair at(root_.Path() / "pty", 1);
    PlugModem("1-2", {"ttyUSB0", "ttyUSB1"});
    // Each fake tty node gives way to a link to a pty, so opening ttyUSB0 reaches a real terminal
    // that can be held exclusively. Mode 0666 leaves the hold as the reason for a refusal.
    for (const auto& [tty, pty] : {std::pair{"ttyUSB0", &diag}, std::pair{"ttyUSB1", &at}}) {
        std::filesystem::remove(sysfs_.Dev() / tty);
        std::filesystem::create_symlink(pty->SlavePath(), sysfs_.Dev() / tty);
        chmod(pty->SlavePath().c_str(), 0666);
    }
    std::filesystem::permissions(root_.Path(), std::filesystem::perms(0755));
    // The watch publishes from inside the child, which must therefore be able to write links and
    // the registry file here.
    std::filesystem::permissions(state_.Path(), std::filesystem::perms(0777));
    const LinuxRoots roots{sysfs_.Sys(), sysfs_.Dev(), root_.Path() / "proc",
                           root_.Path() / "udev"};

    std::string output;
    const int status = RunAsNobody(
        [&] {
            std::vector<std::string> notices;
            UsbPortWatch watch(
                clock_, roots, UsbPortPublisher(state_.Path(), sysfs_.Dev(), {}, kVendor),
                {kVendor, 0x2000}, [&](const std::string& text) { notices.push_back(text); });
            watch.Refresh();  // COM40 is the DIAG port, COM41 the AT port
            PosixSerialDevice search(state_.Path(), clock_);
            PosixSerialDevice job(state_.Path(), clock_);
            PosixSerialDevice again(state_.Path(), clock_);
            std::string log;
            // Logs the running total of notices, not those of one round: "1 said" twice in a row
            // means that the second round added nothing.
            auto round = [&](const char* what, SerialDevice& device, int port) {
                const bool opened = device.Open(port, 115200, 8, 1);
                // Runs while the device is still open, so a port opened by this process is also
                // checked under its own hold. Closing first would leave that case out.
                watch.Refresh();
                log += std::string(what) + (opened ? ": opened, " : ": refused, ") +
                       std::to_string(notices.size()) + " said\n";
                if (opened) {
                    device.Close();
                }
            };
            diag.HoldExclusively(true);
            round("terminal holds DIAG", search, 40);
            round("next round", search, 40);
            // `job` is not closed, so it holds AT through all the rounds that follow; the next
            // open of COM41 is refused by this process's own hold and must add no notice.
            log += job.Open(41, 115200, 8, 1) ? "job holds AT\n" : "job refused\n";
            round("AT again", again, 41);
            diag.HoldExclusively(false);
            // This round lets the watch see the port free between the two holds. The hold after it
            // then counts as a new one and brings the total to 2.
            round("terminal closed", search, 40);
            diag.HoldExclusively(true);
            round("terminal back", search, 40);
            for (const std::string& text : notices) {
                log += "notice: " + text + "\n";
            }
            return log;
        },
        output);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::filesystem::permissions(root_.Path(), std::filesystem::perms(0700));

    const std::string node = (sysfs_.Dev() / "ttyUSB0").string();
    const std::string held = "Cannot open the modem's port " + node + ": another program holds it";
    // Compares the log of rounds alone; the notices follow it in the same output and are checked
    // below by what they contain.
    EXPECT_EQ(output.substr(0, output.find("notice: ")),
              "terminal holds DIAG: refused, 1 said\n"
              "next round: refused, 1 said\n"
              "job holds AT\n"
              "AT again: refused, 1 said\n"
              "terminal closed: opened, 1 said\n"
              "terminal back: refused, 2 said\n");
    // The AT port was refused as well, but by this process, so no notice may name it.
    EXPECT_EQ(output.find("ttyUSB1"), std::string::npos) << output;
    EXPECT_NE(output.find("notice: " + held), std::string::npos) << output;
    EXPECT_NE(output.find("fuser -v " + node), std::string::npos) << output;
}

}  // namespace
}  // namespace varnholt
