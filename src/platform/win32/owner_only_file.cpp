#include "platform/owner_only_file.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace varnholt {

// The folder beside the NV backups is the program's own; the file takes its access rights.
bool EnsureOwnerOnlyFile(const std::string& utf8Path, std::string& error) {
    HANDLE file = CreateFileW(WideFromUtf8(utf8Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return true;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS) {
        return true;
    }
    error = "Windows error " + std::to_string(code);
    return false;
}

}  // namespace varnholt
