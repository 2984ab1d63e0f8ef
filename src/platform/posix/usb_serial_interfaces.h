#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace varnholt {

// One serial interface of a present USB device, as sysfs shows it.
struct UsbSerialInterface {
    std::string tty;         // "ttyUSB0", "ttyACM1": the device node's name under /dev
    std::string usbDevice;   // the device's folder name, its place on the bus: "1-1.2"
    uint16_t product;        // changes when the modem restarts into its boot loader
    int interfaceNumber;     // bInterfaceNumber
    std::string majorMinor;  // "188:0", the tty's device numbers

    bool operator==(const UsbSerialInterface&) const = default;
};

// Whether a tty name is one that USB serial drivers give: "ttyUSB<n>" or "ttyACM<n>".
bool IsUsbSerialName(const std::string& name);

// The ttyUSB and ttyACM interfaces of USB devices with this vendor id, found through
// <sysRoot>/class/tty: from each tty's device link up to the first folder with bInterfaceNumber
// (the interface), then to the first with idVendor (the device). Ordered by device and interface.
std::vector<UsbSerialInterface> FindUsbSerialInterfaces(const std::filesystem::path& sysRoot,
                                                        uint16_t vendorId);

}  // namespace varnholt
