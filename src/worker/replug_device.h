#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnholt {

// The modem maker's USB vendor id, unless the VARNHOLT_USB_VID setting names another.
inline constexpr uint16_t kDefaultUsbVendorId = 0x05C6;

// The vendor id from its setting: exactly four hexadecimal digits; a null setting means the
// default. Anything else gives nothing and the reason.
std::optional<uint16_t> UsbVendorIdFromSetting(const char* setting, std::string& reason);

// The text that the re-plug thread hands to "Replug": "USB\Vid_%04x&Pid_2000".
std::string ReplugDeviceText(uint16_t vendorId);

}  // namespace varnholt
