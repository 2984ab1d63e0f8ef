#pragma once

#include <filesystem>

#include "replug/device_text.h"

namespace varnholt {

// Resets every USB device with these ids: found through <sysRoot>/bus/usb/devices/*/idVendor,
// idProduct, busnum and devnum, reset with USBDEVFS_RESET on <devRoot>/bus/usb/BBB/DDD.
// 0 when every such device was reset or none is present; 1 when a reset failed.
int ResetUsbDevices(UsbDeviceIds ids, const std::filesystem::path& sysRoot,
                    const std::filesystem::path& devRoot);

}  // namespace varnholt
