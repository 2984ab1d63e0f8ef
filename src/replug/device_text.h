#pragma once

#include <cstdint>

namespace varnholt {

struct UsbDeviceIds {
    uint16_t vendor;
    uint16_t product;
};

// Reads a device text of the form "USB\Vid_05c6&Pid_2000" (letters in any case, exactly four
// hexadecimal digits each); false for anything else, including a null text.
bool ParseDeviceText(const char* text, UsbDeviceIds& ids);

}  // namespace varnholt
