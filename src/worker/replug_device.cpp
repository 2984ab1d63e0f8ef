/*
 * Turns the vendor id setting into a number and the number into the device text for the re-plug
 * call.
 */
#include "worker/replug_device.h"

#include <cctype>
#include <cstdio>

namespace varnholt {

std::optional<uint16_t> UsbVendorIdFromSetting(const char* setting, std::string& reason) {
    if (setting == nullptr)
        return kDefaultUsbVendorId;
    const std::string text = setting;
    unsigned value = 0;
    // Length and digits are checked first because sscanf alone would also take "5C6", "0x5C" or
    // "05C6zz".
    bool valid = text.size() == 4;
    for (char c : text) {
        valid = valid && std::isxdigit(static_cast<unsigned char>(c));
    }
    if (!valid || std::sscanf(text.c_str(), "%4x", &value) != 1) {
        reason =
            "VARNHOLT_USB_VID must be the USB vendor id as four hexadecimal digits (such as "
            "05C6), not \"" +
            text + "\"";
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

std::string ReplugDeviceText(uint16_t vendorId) {
    char text[32];
    // The id is padded and in lower case: 0x05C6 gives "USB\Vid_05c6&Pid_2000".
    std::snprintf(text, sizeof text, "USB\\Vid_%04x&Pid_2000", static_cast<unsigned>(vendorId));
    return text;
}

}  // namespace varnholt
