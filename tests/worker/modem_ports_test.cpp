#include "worker/modem_ports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_registry.h"
#include "platform/virtual_clock.h"
#include "support/recording_message_boxes.h"
#include "support/recording_reporter.h"
#include "worker/workbench.h"

namespace varnholt {
namespace {

// No port of these devices ever opens: the port search only reads the registry.
class NoDevices : public SerialDeviceFactory {
  public:
    std::unique_ptr<SerialDevice> Create() override { return std::make_unique<Absent>(); }

  private:
    struct Absent : SerialDevice {
        bool Open(int, int, int, int) override { return false; }
        void Close() override {}
        uint32_t Write(const uint8_t*, uint32_t, Purge) override { return 0; }
        uint32_t BytesAvailable() override { return 0; }
        uint32_t Read(uint8_t*, uint32_t) override { return 0; }
    };
};

const std::string kServices = "SYSTEM\\CurrentControlSet\\Services\\";
const std::string kEnum = "SYSTEM\\CurrentControlSet\\Enum\\";

// instances and portNames run in parallel: Install reads portNames at each index of instances, so
// both lists need the same length, with an empty string where an instance has no port name.
struct Instance {
    std::string service;
    std::vector<std::string> instances;  // the values "0", "1", ...
    std::vector<std::string> portNames;  // PortName of each instance, "" for none
};

// diagPort and dataPort are the numbers expected after the search. The test stores 1 and 2
// beforehand, so a 1 or 2 here means that port was left untouched.
struct PortSearchCase {
    std::string name;
    std::vector<Instance> drivers;
    bool found;
    int diagPort;
    int dataPort;
    friend void PrintTo(const PortSearchCase& c, std::ostream* os) { *os << c.name; }
};

class FindModemPortsTest : public testing::TestWithParam<PortSearchCase> {
  protected:
    // Writes the two levels the search follows: the service's Enum key lists its instances under
    // "0", "1" and so on, and each instance's Device Parameters key holds the port name. With two
    // instances, Count is 2 and value "1" is USB\A&1, which leads to COM17.
    void Install(const std::vector<Instance>& drivers) {
        for (const Instance& driver : drivers) {
            const std::string key = kServices + driver.service + "\\Enum";
            // Count is written for an empty list too, so a service can be present with a count of
            // zero, which differs from having no key at all.
            registry.SetDword(key, "Count", static_cast<uint32_t>(driver.instances.size()));
            for (size_t i = 0; i < driver.instances.size(); ++i) {
                registry.SetString(key, std::to_string(i), driver.instances[i]);
                if (!driver.portNames[i].empty()) {
                    registry.SetString(kEnum + driver.instances[i] + "\\Device Parameters",
                                       "PortName", driver.portNames[i]);
                }
            }
        }
    }

    // The workbench is built from the three members above it, so they must stay declared before
    // it.
    VirtualClock clock;
    MemoryRegistry registry;
    NoDevices devices;
    Workbench bench{clock, registry, devices, ServiceCode{}};
};

TEST_P(FindModemPortsTest, StoresWhatItFinds) {
    const PortSearchCase& c = GetParam();
    Install(c.drivers);
    LineContext& line = bench.Line(0);
    line.SetDiagPort(1);  // what an earlier search left
    line.SetDataPort(2);

    EXPECT_EQ(FindModemPorts(line), c.found);
    EXPECT_EQ(line.DiagPort(), c.diagPort);
    EXPECT_EQ(line.DataPort(), c.dataPort);
}

// The result follows the serial driver alone. With just a modem driver on COM12 the search returns
// false yet stores 12 as the data port; with just a serial driver it returns true and the data
// port stays 2. A service with a count of zero is passed over for the next one that has an
// instance.
INSTANTIATE_TEST_SUITE_P(
    Drivers, FindModemPortsTest,
    testing::Values(
        PortSearchCase{"NothingInstalled", {}, false, 1, 2},
        PortSearchCase{"MostRecentInstanceOfTwo",
                       {{"ORVANEusbser6k", {"USB\\A&0", "USB\\A&1"}, {"COM7", "COM17"}},
                        {"ORVANEusbmdm6k", {"USB\\B&0", "USB\\B&1"}, {"COM8", "COM18"}}},
                       true,
                       17,
                       18},
        PortSearchCase{
            "ThirdServices",
            {{"qcusbser6k", {"USB\\Q&0"}, {"COM3"}}, {"qcusbmdm6k", {"USB\\Q&1"}, {"COM10"}}},
            true,
            3,
            10},
        PortSearchCase{"EarlierServiceWins",
                       {{"PELLAMusbser6k", {"USB\\P&0"}, {"COM4"}},
                        {"HSPADataCardusbser6k", {"USB\\H&0"}, {"COM9"}}},
                       true,
                       4,
                       2},
        PortSearchCase{"ModemServiceWithoutSerialService",
                       {{"qcusbmdm6k", {"USB\\Q&1"}, {"COM12"}}},
                       false,
                       1,
                       12},
        PortSearchCase{"CountZeroCountsAsNotFound",
                       {{"ORVANEusbser6k", {}, {}}, {"qcusbser6k", {"USB\\Q&0"}, {"COM5"}}},
                       true,
                       5,
                       2},
        PortSearchCase{
            "InstanceWithoutPortName", {{"ORVANEusbser6k", {"USB\\A&0"}, {""}}}, false, 1, 2}),
    [](const testing::TestParamInfo<PortSearchCase>& info) { return info.param.name; });

// The first three characters are skipped whatever they are, so USB7 gives 7. Reading stops at the
// first character that is no digit, so COM12x4 gives 12, and a name with no digit there gives 0.
TEST(PortNumberFromName, TakesTheLeadingDigitsAfterThreeCharacters) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"COM3", 3}, {"COM10", 10}, {"COM12x4", 12}, {"COM", 0},
        {"CO", 0},   {"COMx", 0},   {"USB7", 7}};
    for (const auto& [name, number] : cases) {
        EXPECT_EQ(PortNumberFromName(name), number) << name;
    }
    // Only the sign is checked; the exact number for an oversized name is left open.
    EXPECT_GT(PortNumberFromName("COM99999999999999999999"), 0);  // no wrap to a negative
}

}  // namespace
}  // namespace varnholt
