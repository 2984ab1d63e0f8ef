/*
 * Builds a sorted list of one vendor's USB serial interfaces from the entries of class/tty. Each
 * tty with a fitting name is resolved through its device link to a real folder, and two upward
 * walks from there find first the interface and then the USB device. A tty that vanishes midway or
 * lacks a required number is left out, and the search goes on with the next.
 */
#include "platform/posix/usb_serial_interfaces.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>
#include <tuple>

#include "replug/usb_devices_linux.h"

namespace varnholt {
namespace {

// The nearest folder at or above `from` that holds `file`, within the sysfs tree.
std::optional<std::filesystem::path> UpTo(std::filesystem::path from, const char* file,
                                          const std::filesystem::path& sysRoot) {
    // Tests `from` itself first and stops before sysRoot is tested. Both paths must be canonical,
    // since the comparison is one of path text.
    for (; from.has_relative_path() && from != sysRoot; from = from.parent_path()) {
        std::error_code error;
        if (std::filesystem::exists(from / file, error)) {
            return from;
        }
    }
    return std::nullopt;
}

// Gives an empty string when the file cannot be opened, so an unreadable `dev` leaves majorMinor
// empty without dropping the interface.
std::string FirstWord(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string word;
    in >> word;
    return word;
}

std::optional<UsbSerialInterface> InterfaceOf(const std::filesystem::path& ttyFolder,
                                              const std::filesystem::path& sysRoot,
                                              uint16_t vendorId) {
    std::error_code error;
    // The link must be resolved first: parent_path only cuts text, and would otherwise climb
    // through class/tty and not the device tree.
    const std::filesystem::path device = std::filesystem::canonical(ttyFolder / "device", error);
    if (error) {
        return std::nullopt;  // not backed by hardware, or gone meanwhile
    }
    const auto interface = UpTo(device, "bInterfaceNumber", sysRoot);
    if (!interface) {
        return std::nullopt;
    }
    const auto usbDevice = UpTo(interface->parent_path(), "idVendor", sysRoot);
    if (!usbDevice || ReadSysfsNumber(*usbDevice / "idVendor", 16) != vendorId) {
        return std::nullopt;
    }
    const auto product = ReadSysfsNumber(*usbDevice / "idProduct", 16);
    const auto number = ReadSysfsNumber(*interface / "bInterfaceNumber", 16);
    if (!product || !number) {
        return std::nullopt;
    }
    return UsbSerialInterface{ttyFolder.filename().string(), usbDevice->filename().string(),
                              static_cast<uint16_t>(*product), static_cast<int>(*number),
                              FirstWord(ttyFolder / "dev")};
}

}  // namespace

bool IsUsbSerialName(const std::string& name) {
    return name.starts_with("ttyUSB") || name.starts_with("ttyACM");
}

std::vector<UsbSerialInterface> FindUsbSerialInterfaces(const std::filesystem::path& sysRoot,
                                                        uint16_t vendorId) {
    std::vector<UsbSerialInterface> found;
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(sysRoot, error);
    std::filesystem::directory_iterator ttys(root / "class/tty", error);
    if (error) {
        return found;
    }
    for (const auto& entry : ttys) {
        const std::string name = entry.path().filename().string();
        if (!IsUsbSerialName(name)) {
            continue;
        }
        if (auto interface = InterfaceOf(entry.path(), root, vendorId)) {
            found.push_back(std::move(*interface));
        }
    }
    // Directory order is unspecified, hence the sort. Device names compare as text, so "1-1.10"
    // comes before "1-1.2".
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(a.usbDevice, a.interfaceNumber) < std::tie(b.usbDevice, b.interfaceNumber);
    });
    return found;
}

}  // namespace varnholt
