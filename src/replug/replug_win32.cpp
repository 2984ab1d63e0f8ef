// ResetUSB.dll: the companion library's one export, "Replug". Finds the present USB devices
// whose instance id begins with the device text and asks the configuration manager to
// enumerate them afresh.

#include <windows.h>
// clang-format off
#include <cfgmgr32.h>
// clang-format on

#include <cstring>
#include <string>
#include <vector>

#include "replug/device_text.h"

namespace {

bool StartsWithIgnoringCase(const char* text, const char* prefix) {
    return _strnicmp(text, prefix, std::strlen(prefix)) == 0;
}

// 0 when every matching device was re-enumerated or none is present; 1 otherwise.
int ReenumerateMatching(const char* deviceText) {
    ULONG size = 0;
    if (CM_Get_Device_ID_List_SizeA(&size, "USB",
                                    CM_GETIDLIST_FILTER_ENUMERATOR | CM_GETIDLIST_FILTER_PRESENT) !=
        CR_SUCCESS) {
        return 1;
    }
    std::vector<char> ids(size + 2, '\0');
    if (CM_Get_Device_ID_ListA("USB", ids.data(), size,
                               CM_GETIDLIST_FILTER_ENUMERATOR | CM_GETIDLIST_FILTER_PRESENT) !=
        CR_SUCCESS) {
        return 1;
    }
    const size_t prefixLength = std::strlen(deviceText);
    int result = 0;
    for (const char* id = ids.data(); *id != '\0'; id += std::strlen(id) + 1) {
        // The device itself, "USB\VID_xxxx&PID_xxxx\serial", not its interfaces ("&MI_00").
        if (!StartsWithIgnoringCase(id, deviceText) || id[prefixLength] != '\\')
            continue;
        DEVINST instance = 0;
        if (CM_Locate_DevNodeA(&instance, const_cast<char*>(id), CM_LOCATE_DEVNODE_NORMAL) !=
                CR_SUCCESS ||
            CM_Reenumerate_DevNode(instance, 0) != CR_SUCCESS) {
            result = 1;
        }
    }
    return result;
}

}  // namespace

extern "C" __declspec(dllexport) int __cdecl Replug(const char* deviceText) {
    varnholt::UsbDeviceIds ids{};
    if (!varnholt::ParseDeviceText(deviceText, ids))
        return 2;
    return ReenumerateMatching(deviceText);
}
