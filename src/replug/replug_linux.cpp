// ResetUSB.so: the companion library's one export, "Replug".

#include "replug/device_text.h"
#include "replug/usb_reset_linux.h"

extern "C" __attribute__((visibility("default"))) int Replug(const char* deviceText) {
    varnholt::UsbDeviceIds ids{};
    if (!varnholt::ParseDeviceText(deviceText, ids))
        return 2;
    return varnholt::ResetUsbDevices(ids, "/sys", "/dev");
}
