#include "platform/system_shared_file_access.h"

#include <windows.h>

#include "platform/utf8_path.h"

namespace varnholt {

namespace {

std::error_code LastSystemError() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

}  // namespace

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

std::error_code SystemSharedFileAccess::FlushToDisk(const std::filesystem::path& file) {
    // FlushFileBuffers wants write access; the file is not changed.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastSystemError();
    const std::error_code code = FlushFileBuffers(handle) ? std::error_code{} : LastSystemError();
    CloseHandle(handle);
    return code;
}

// Windows has no flush of a folder: the write-through move returns once the new name is on disk.
std::error_code SystemSharedFileAccess::ReplaceDurably(const std::filesystem::path& from,
                                                       const std::filesystem::path& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? std::error_code{}
               : LastSystemError();
}

}  // namespace varnholt
