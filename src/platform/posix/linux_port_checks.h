#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/usb_serial_interfaces.h"

namespace varnholt {

// The system folders the checks look at; tests point them at a fixture.
struct LinuxRoots {
    std::filesystem::path sys = "/sys";
    std::filesystem::path dev = "/dev";
    std::filesystem::path proc = "/proc";
    std::filesystem::path udevData = "/run/udev/data";
};

// What on this machine keeps the program from using a modem, each with a message that names the
// fix. The kind lets a caller say each only once.
enum class PortProblemKind { NoPortAccess, ModemManagerProbes, NoReplugAccess };
struct PortProblem {
    PortProblemKind kind;
    std::string text;
};

// Ports that cannot be opened for lack of permission, and ModemManager probing ports that the
// udev rule has not put out of its way.
std::vector<PortProblem> CheckModemPorts(const std::vector<UsbSerialInterface>& interfaces,
                                         const LinuxRoots& roots);

// The re-plug needs write access to the usbfs node of the modem's device with this product id.
std::vector<PortProblem> CheckReplugAccess(uint16_t vendorId, uint16_t productId,
                                           const LinuxRoots& roots);

}  // namespace varnholt
