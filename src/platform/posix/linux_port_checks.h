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
// fix. The kind lets a caller say each only once; a port held by another program is said per
// port, each time it is taken again.
enum class PortProblemKind { NoPortAccess, ModemManagerProbes, NoReplugAccess, PortHeldElsewhere };
struct PortProblem {
    PortProblemKind kind;
    std::string text;
    std::string port = {};
};

// Ports that cannot be opened for lack of permission, and ModemManager probing ports that the
// udev rule has not put out of its way.
std::vector<PortProblem> CheckModemPorts(const std::vector<UsbSerialInterface>& interfaces,
                                         const LinuxRoots& roots);

// Ports that another program holds exclusively (a terminal program), as this process's own
// opens of them found; never one that this process holds itself.
std::vector<PortProblem> CheckHeldPorts(const std::vector<UsbSerialInterface>& interfaces,
                                        const LinuxRoots& roots);

// The re-plug needs write access to the usbfs node of the modem's device with this product id.
std::vector<PortProblem> CheckReplugAccess(uint16_t vendorId, uint16_t productId,
                                           const LinuxRoots& roots);

}  // namespace varnholt
