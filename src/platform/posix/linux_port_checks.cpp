/*
 * Looks for what would keep the program from using a modem's serial ports or re-plugging its USB
 * device, and words each finding as a message for the user. CheckModemPorts and CheckReplugAccess
 * test permissions on device nodes, and the former also looks for ModemManager through /proc and
 * the udev data. CheckHeldPorts opens nothing itself: it reports what earlier OpenExclusive calls
 * in this process recorded, so it finds a held port after an open of it was refused. An empty
 * result means that nothing was found.
 */
#include "platform/posix/linux_port_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "platform/posix/port_holders.h"
#include "replug/usb_devices_linux.h"

namespace varnholt {
namespace {

constexpr const char* kRuleHint =
    "install the udev rule of the varnholt package (/usr/lib/udev/rules.d/60-varnholt.rules) and "
    "plug the modem in again";

// Other failures, such as ENOENT for a node that has gone, do not count as denied. errno is read
// after access has failed, since a success leaves it unspecified.
bool AccessDenied(const std::filesystem::path& node, int mode) {
    return access(node.c_str(), mode) != 0 && (errno == EACCES || errno == EPERM);
}

bool ModemManagerRuns(const std::filesystem::path& proc) {
    std::error_code error;
    // With the error code, a proc folder that cannot be opened gives an empty loop rather than an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(proc, error)) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        // The kernel cuts comm to 15 characters; this name has 12, so it can be compared whole.
        // Entries without a comm file, or whose process has just ended, fail the getline and are
        // passed over.
        if (std::getline(comm, name) && name == "ModemManager") {
            return true;
        }
    }
    return false;
}

// udev keeps a device's properties in <udevData>/c<major>:<minor>, one "E:NAME=value" a line.
bool IgnoredByModemManager(const UsbSerialInterface& interface, const LinuxRoots& roots) {
    // If the properties file is missing, the loop reads nothing and the port counts as not
    // ignored.
    std::ifstream properties(roots.udevData / ("c" + interface.majorMinor));
    std::string line;
    while (std::getline(properties, line)) {
        if (line == "E:ID_MM_DEVICE_IGNORE=1") {
            return true;
        }
    }
    return false;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        // The separator goes before each name but the first: "a" and "b" give "a, b".
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

}  // namespace

std::vector<PortProblem> CheckModemPorts(const std::vector<UsbSerialInterface>& interfaces,
                                         const LinuxRoots& roots) {
    std::vector<std::string> denied, probed;
    // Without ports there is nothing to probe, so the walk through all processes is skipped.
    const bool modemManager = !interfaces.empty() && ModemManagerRuns(roots.proc);
    for (const UsbSerialInterface& interface : interfaces) {
        const std::string node = (roots.dev / interface.tty).string();
        if (AccessDenied(node, R_OK | W_OK)) {
            denied.push_back(node);
        }
        // This test does not depend on the one above: a port can be both denied and probed, and is
        // then named in both messages.
        if (modemManager && !IgnoredByModemManager(interface, roots)) {
            probed.push_back(node);
        }
    }
    std::vector<PortProblem> problems;
    if (!denied.empty()) {
        problems.push_back(
            {PortProblemKind::NoPortAccess,
             "Cannot open the modem's ports " + Joined(denied) +
                 ": permission denied. Add your user to the dialout group (sudo usermod -aG "
                 "dialout $USER, then log out and in again), or " +
                 kRuleHint + "."});
    }
    if (!probed.empty()) {
        problems.push_back(
            {PortProblemKind::ModemManagerProbes,
             "ModemManager is running and probes the modem's ports " + Joined(probed) +
                 ", which can break an upgrade. Stop it while upgrading (sudo systemctl stop "
                 "ModemManager), or " +
                 kRuleHint + "."});
    }
    return problems;
}

std::vector<PortProblem> CheckHeldPorts(const std::vector<UsbSerialInterface>& interfaces,
                                        const LinuxRoots& roots) {
    // The holds are recorded by device number, so this map leads back from a number to the node to
    // name. Two nodes with the same number give one entry, the first.
    std::map<dev_t, std::string> nodes;
    for (const UsbSerialInterface& interface : interfaces) {
        const std::string node = (roots.dev / interface.tty).string();
        struct stat status {};
        if (stat(node.c_str(), &status) == 0 && S_ISCHR(status.st_mode)) {
            nodes.emplace(status.st_rdev, node);
        }
    }
    std::set<dev_t> present;
    for (const auto& [device, node] : nodes) {
        present.insert(device);
    }
    std::vector<PortProblem> problems;
    // HeldByOtherPrograms forgets devices that are not in the set passed to it, so all ports must
    // go into one call; asking port by port would lose the records of the others. It returns a
    // subset of that set, so nodes.at finds each device.
    for (const dev_t device : HeldByOtherPrograms(present)) {
        const std::string& node = nodes.at(device);
        problems.push_back({PortProblemKind::PortHeldElsewhere,
                            "Cannot open the modem's port " + node +
                                ": another program holds it, often a terminal program such as "
                                "screen or minicom. Close that program; fuser -v " +
                                node +
                                " shows which one it is (with sudo when another user runs it).",
                            node});
    }
    return problems;
}

std::vector<PortProblem> CheckReplugAccess(uint16_t vendorId, uint16_t productId,
                                           const LinuxRoots& roots) {
    std::vector<std::string> denied;
    for (const UsbDeviceNode& device : FindUsbDevices({vendorId, productId}, roots.sys)) {
        const std::filesystem::path node = UsbDeviceNodePath(roots.dev, device);
        // Write access alone is asked for here, unlike the ports, which are also read.
        if (AccessDenied(node, W_OK)) {
            denied.push_back(node.string());
        }
    }
    // This also covers the case that no device with these ids is plugged in.
    if (denied.empty()) {
        return {};
    }
    return {{PortProblemKind::NoReplugAccess,
             "Cannot re-plug the modem's USB device " + Joined(denied) +
                 ": permission denied. The upgrade goes on without re-plugging; to allow it, run "
                 "as root or " +
                 std::string(kRuleHint) + "."}};
}

}  // namespace varnholt
