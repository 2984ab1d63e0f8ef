/*
 * Gives the computer's DNS host name as UTF-8, or "unknown" when the query fails or yields
 * nothing.
 */
#include "platform/host_name.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace varnholt {

std::string HostName() {
    wchar_t name[256];
    DWORD size = 256;
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size) || size == 0) {
        return "unknown";
    }
    return Utf8FromWide(std::wstring(name, size));
}

}  // namespace varnholt
