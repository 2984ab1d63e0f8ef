/*
 * Covers the parsing of device texts into vendor and product numbers, and what ResetUsbDevices
 * returns for a made-up sysfs and /dev. The fixture writes attributes and device nodes as plain
 * files in a temporary folder and passes its sys and dev paths along, so no real device is
 * touched.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "replug/device_text.h"
#include "replug/usb_reset_linux.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

TEST(ReplugLibraryTest, ReadsOnlyWellFormedDeviceTexts) {
    struct Case {
        const char* text;
        bool valid;
        UsbDeviceIds ids;
    };
    // Upper and lower case are both accepted, but each number needs exactly four hex digits, the
    // separator must be a backslash and nothing may follow the product number. Null is a valid
    // argument and simply does not parse.
    const Case cases[] = {
        {"USB\\Vid_05c6&Pid_2000", true, {0x05C6, 0x2000}},
        {"usb\\VID_ABCD&PID_00ff", true, {0xABCD, 0x00FF}},
        {"USB\\Vid_5c6&Pid_2000", false, {}},
        {"USB\\Vid_05c6&Pid_2000\\", false, {}},
        {"USB\\Vid_05c6&Pid_200", false, {}},
        {"USB/Vid_05c6&Pid_2000", false, {}},
        {"", false, {}},
        {nullptr, false, {}},
    };
    for (const Case& c : cases) {
        UsbDeviceIds ids{};
        EXPECT_EQ(ParseDeviceText(c.text, ids), c.valid) << (c.text ? c.text : "null");
        if (c.valid) {
            EXPECT_EQ(ids.vendor, c.ids.vendor);
            EXPECT_EQ(ids.product, c.ids.product);
        }
    }
}

class UsbResetTest : public ::testing::Test {
  protected:
    void AddDevice(const std::string& name, const std::string& vendor, const std::string& product,
                   const std::string& bus, const std::string& device) {
        const auto folder = temp_.Path() / "sys/bus/usb/devices" / name;
        std::filesystem::create_directories(folder);
        const std::pair<const char*, std::string> files[] = {
            {"idVendor", vendor}, {"idProduct", product}, {"busnum", bus}, {"devnum", device}};
        for (const auto& [file, text] : files)
            std::ofstream(folder / file) << text << "\n";
    }

    void AddNode(const std::string& busAndDevice) {
        const auto node = temp_.Path() / "dev/bus/usb" / busAndDevice;
        std::filesystem::create_directories(node.parent_path());
        std::ofstream(node) << "";
    }

    int Reset(UsbDeviceIds ids) {
        return ResetUsbDevices(ids, temp_.Path() / "sys", temp_.Path() / "dev");
    }

    TempFolder temp_;
};

TEST_F(UsbResetTest, NoMatchingDeviceIsNothingToDo) {
    EXPECT_EQ(Reset({0x05C6, 0x2000}), 0);  // no USB bus at all
    // Each device shares just one of the two numbers with the request, so a match on either alone
    // would be caught. Their nodes exist, so a missing node cannot be what keeps them out.
    AddDevice("1-1", "05c6", "9000", "1", "4");
    AddDevice("1-2", "1234", "2000", "1", "5");
    AddNode("001/004");
    AddNode("001/005");
    EXPECT_EQ(Reset({0x05C6, 0x2000}), 0);
}

TEST_F(UsbResetTest, MatchingDeviceThatCannotBeResetIsReported) {
    AddDevice("2-1.3", "05c6", "2000", "2", "17");
    EXPECT_EQ(Reset({0x05C6, 0x2000}), 1);  // no device node
    // Bus 2 and device 17 are padded to three digits each in the node's path, though the
    // attributes hold them unpadded.
    AddNode("002/017");
    EXPECT_EQ(Reset({0x05C6, 0x2000}), 1);  // a plain file refuses the reset
}

}  // namespace
}  // namespace varnholt
