#include "replug/usb_reset_linux.h"

#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace varnholt {
namespace {

std::optional<unsigned> ReadNumber(const std::filesystem::path& file, int base) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text))
        return std::nullopt;
    try {
        size_t used = 0;
        const unsigned long value = std::stoul(text, &used, base);
        if (used != text.size() || value > 0xFFFF)
            return std::nullopt;
        return static_cast<unsigned>(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool ResetDevice(const std::filesystem::path& devRoot, unsigned bus, unsigned device) {
    char node[16];
    std::snprintf(node, sizeof node, "%03u/%03u", bus, device);
    const int fd = open((devRoot / "bus/usb" / node).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool reset = ioctl(fd, USBDEVFS_RESET, 0) == 0;
    close(fd);
    return reset;
}

}  // namespace

int ResetUsbDevices(UsbDeviceIds ids, const std::filesystem::path& sysRoot,
                    const std::filesystem::path& devRoot) {
    std::error_code error;
    std::filesystem::directory_iterator devices(sysRoot / "bus/usb/devices", error);
    if (error)
        return 0;  // no USB bus, so no such device
    int result = 0;
    for (const auto& entry : devices) {
        const std::filesystem::path& folder = entry.path();
        if (ReadNumber(folder / "idVendor", 16) != ids.vendor ||
            ReadNumber(folder / "idProduct", 16) != ids.product) {
            continue;
        }
        const auto bus = ReadNumber(folder / "busnum", 10);
        const auto device = ReadNumber(folder / "devnum", 10);
        if (!bus || !device || !ResetDevice(devRoot, *bus, *device))
            result = 1;
    }
    return result;
}

}  // namespace varnholt
