/*
 * Collects the matching devices first and then resets them one by one through their usbfs nodes,
 * merging the outcomes into one result.
 */
#include "replug/usb_reset_linux.h"

#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "replug/usb_devices_linux.h"

namespace varnholt {
namespace {

bool ResetDevice(const std::filesystem::path& node) {
    // usbfs demands write access for the reset request; read access is not enough.
    const int fd = open(node.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool reset = ioctl(fd, USBDEVFS_RESET, 0) == 0;
    close(fd);
    return reset;
}

}  // namespace

int ResetUsbDevices(UsbDeviceIds ids, const std::filesystem::path& sysRoot,
                    const std::filesystem::path& devRoot) {
    int result = 0;
    for (const UsbDeviceNode& node : FindUsbDevices(ids, sysRoot)) {
        // Bus 0 stands for unreadable numbers and counts as a failure without opening a node. The
        // loop goes on after a failure, so the remaining devices still get their reset.
        if (node.bus == 0 || !ResetDevice(UsbDeviceNodePath(devRoot, node)))
            result = 1;
    }
    return result;
}

}  // namespace varnholt
