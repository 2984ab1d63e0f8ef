/*
 * Finds USB devices by comparing the id files in each sysfs device folder, then turns the bus and
 * device numbers of a match into a usbfs path. Unreadable files become empty values instead of
 * errors.
 */
#include "replug/usb_devices_linux.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

namespace varnholt {

std::optional<unsigned> ReadSysfsNumber(const std::filesystem::path& file, int base) {
    std::ifstream in(file);
    std::string text;
    // Extraction stops at white space, so the newline that ends a sysfs file is not part of the
    // text.
    if (!(in >> text))
        return std::nullopt;
    try {
        size_t used = 0;
        const unsigned long value = std::stoul(text, &used, base);
        // The used count rejects trailing characters such as "17x". The upper limit also rejects
        // "-1", which stoul wraps to a huge value.
        if (used != text.size() || value > 0xFFFF)
            return std::nullopt;
        return static_cast<unsigned>(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<UsbDeviceNode> FindUsbDevices(UsbDeviceIds ids, const std::filesystem::path& sysRoot) {
    std::vector<UsbDeviceNode> found;
    std::error_code error;
    std::filesystem::directory_iterator devices(sysRoot / "bus/usb/devices", error);
    if (error)
        return found;  // no USB bus, so no such device
    for (const auto& entry : devices) {
        const std::filesystem::path& folder = entry.path();
        // An empty optional differs from any id, so folders without readable id files, such as
        // those of interfaces, are skipped.
        if (ReadSysfsNumber(folder / "idVendor", 16) != ids.vendor ||
            ReadSysfsNumber(folder / "idProduct", 16) != ids.product) {
            continue;
        }
        found.push_back({ReadSysfsNumber(folder / "busnum", 10).value_or(0),
                         ReadSysfsNumber(folder / "devnum", 10).value_or(0)});
    }
    return found;
}

std::filesystem::path UsbDeviceNodePath(const std::filesystem::path& devRoot, UsbDeviceNode node) {
    char name[16];
    // Bus 1, device 17 gives "001/017". Numbers from ReadSysfsNumber have at most five digits, so
    // the name needs at most 12 bytes with its terminator.
    std::snprintf(name, sizeof name, "%03u/%03u", node.bus, node.device);
    return devRoot / "bus/usb" / name;
}

}  // namespace varnholt
