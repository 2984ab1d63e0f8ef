#include "platform/system_shared_file_access.h"

#include <windows.h>

#include "platform/utf8_path.h"

namespace varnholt {

std::optional<uint64_t> SystemSharedFileAccess::LengthDenyingWriters(const std::string& utf8Path) {
    // The path's native form on Windows is UTF-16, which the W call takes as it is.
    HANDLE file = CreateFileW(PathFromUtf8(utf8Path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    LARGE_INTEGER size{};
    const bool known = GetFileSizeEx(file, &size) != 0;
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    return static_cast<uint64_t>(size.QuadPart);
}

}  // namespace varnholt
