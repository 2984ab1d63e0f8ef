/*
 * Turns the calling thread's last Windows error into a std::error_code. Codes with a portable
 * counterpart become std::errc values, several Windows codes sharing one; the rest keep their
 * number in the system category.
 */
#pragma once

#include <windows.h>

#include <system_error>

namespace varnholt {

// The last error as the portable condition the callers compare with, where one fits; the
// Windows code itself otherwise.
inline std::error_code LastWindowsError() {
    // Must run straight after the failed call, since another Windows call, even a CloseHandle, may
    // replace the code.
    const DWORD code = GetLastError();
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return std::make_error_code(std::errc::no_such_file_or_directory);
        case ERROR_ACCESS_DENIED:
            return std::make_error_code(std::errc::permission_denied);
        // Creating a file reports the first code, creating a folder the second; NewFile tries
        // another name only on this condition.
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return std::make_error_code(std::errc::file_exists);
        case ERROR_SHARING_VIOLATION:
            return std::make_error_code(std::errc::device_or_resource_busy);
        case ERROR_LOCK_VIOLATION:
            return std::make_error_code(std::errc::no_lock_available);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return std::make_error_code(std::errc::no_space_on_device);
        case ERROR_INVALID_NAME:
            return std::make_error_code(std::errc::invalid_argument);
        case ERROR_FILENAME_EXCED_RANGE:
            return std::make_error_code(std::errc::filename_too_long);
        case ERROR_TOO_MANY_OPEN_FILES:
            return std::make_error_code(std::errc::too_many_files_open);
        default:
            return {static_cast<int>(code), std::system_category()};
    }
}

}  // namespace varnholt
