#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "replug/device_text.h"

namespace varnholt {

// A number that sysfs keeps in a file of its own ("05c6", "17"), in the given base; nothing when
// the file is missing or holds anything else.
std::optional<unsigned> ReadSysfsNumber(const std::filesystem::path& file, int base);

// Where a present USB device sits on the bus: its usbfs node is <dev>/bus/usb/BBB/DDD.
struct UsbDeviceNode {
    unsigned bus;
    unsigned device;
};

// Present USB devices with these ids, through <sysRoot>/bus/usb/devices/*/idVendor, idProduct,
// busnum and devnum. A device whose numbers cannot be read is given as bus 0, device 0.
std::vector<UsbDeviceNode> FindUsbDevices(UsbDeviceIds ids, const std::filesystem::path& sysRoot);

std::filesystem::path UsbDeviceNodePath(const std::filesystem::path& devRoot, UsbDeviceNode node);

}  // namespace varnholt
