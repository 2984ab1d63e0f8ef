// The readers of sysfs and /dev that find the modems on Linux, over a tree built from the input
// the way the kernel lays it out, with any text in the device's attribute files. Pieces:
// [operation][arguments]: add a USB device (its place, vendor and product text, device number),
// add a ttyUSB or ttyACM port to one, add a platform port, or remove a device. What the readers
// find is then published and read back by a publisher of a later run.
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "platform/posix/linux_port_checks.h"
#include "platform/posix/usb_port_publisher.h"
#include "platform/posix/usb_serial_interfaces.h"
#include "posix/fake_sysfs.h"
#include "replug/usb_devices_linux.h"
#include "scratch_file.h"

using varnholt::fuzz::Require;

namespace varnholt {
namespace {

constexpr uint16_t kVendor = 0x05C6;

std::string Text(fuzz::FuzzInput& input) {
    const std::vector<uint8_t> bytes = input.Bytes(input.Byte() % 8);
    return std::string(bytes.begin(), bytes.end());
}

std::string Place(fuzz::FuzzInput& input) {
    return "1-" + std::to_string(input.Byte() % 4 + 1);
}

void Build(FakeSysfs& tree, fuzz::FuzzInput& input) {
    while (input.Left() > 0) {
        const uint8_t operation = input.Byte();
        try {
            switch (operation % 4) {
                case 0: {
                    const std::string place = Place(input);
                    const std::string vendor = Text(input);
                    const std::string product = Text(input);
                    tree.AddDevice(place, vendor, product, input.Byte());
                    break;
                }
                case 1: {
                    const std::string place = Place(input);
                    const int interface = input.Byte() % 8;
                    tree.AddTty(place, interface,
                                ((operation & 4) != 0 ? "ttyACM" : "ttyUSB") +
                                    std::to_string(input.Byte() % 8));
                    break;
                }
                case 2:
                    tree.AddPlatformTty("ttyS" + std::to_string(input.Byte() % 4));
                    break;
                default:
                    tree.RemoveDevice(Place(input));
            }
        } catch (const std::filesystem::filesystem_error&) {
            // A name taken twice or a device that is not there: the tree stays as it was.
        }
    }
}

}  // namespace
}  // namespace varnholt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnholt;
    static const fuzz::ScratchFile scratch("state");
    const std::filesystem::path root = scratch.Folder() / "tree";
    std::filesystem::remove_all(root);
    std::filesystem::remove_all(scratch.Path());
    FakeSysfs tree(root);
    fuzz::FuzzInput input(data, size);
    Build(tree, input);

    const std::vector<UsbSerialInterface> found = FindUsbSerialInterfaces(tree.Sys(), kVendor);
    for (const UsbSerialInterface& interface : found) {
        Require(IsUsbSerialName(interface.tty));
        Require(interface.interfaceNumber >= 0 && interface.interfaceNumber <= 0xFF);
    }
    const LinuxRoots roots{tree.Sys(), tree.Dev(), root / "proc", root / "udev"};
    CheckModemPorts(found, roots);
    for (const UsbSerialInterface& interface : found) {
        FindUsbDevices({kVendor, interface.product}, tree.Sys());
        CheckReplugAccess(kVendor, interface.product, roots);
    }

    std::string reason;
    UsbPortPublisher(scratch.Path(), tree.Dev(), UsbPortRoles{}, kVendor).Publish(found, reason);
    Require(UsbPortPublisher(scratch.Path(), tree.Dev(), UsbPortRoles{}, kVendor)
                .EarlierNumbersProblem()
                .empty());
    return 0;
}
