#include "platform/system_shared_file_access.h"

#include <windows.h>

#include <filesystem>

namespace varnholt {

std::optional<uint64_t> SystemSharedFileAccess::LengthDenyingWriters(const std::string& utf8Path) {
    // The path's native form on Windows is UTF-16, which the W call takes as it is.
    const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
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
