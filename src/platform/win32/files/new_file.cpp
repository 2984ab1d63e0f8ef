#include "platform/new_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/files/windows_error.h"

namespace varnholt {
namespace {

// A name that is taken is tried again under another: only a planted or left-over file can hold
// one, and it is never opened.
constexpr int kNameAttempts = 8;

HANDLE HandleOf(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// CREATE_NEW refuses any existing name, a link included; the reparse flag keeps the open from
// following one that appears in between.
HANDLE CreateExclusively(const std::filesystem::path& path) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

// Who reads the file is left to the folder's inherited rights, as for every file Windows creates.
NewFile::NewFile(std::filesystem::path target, FileReaders) : target_(std::move(target)) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary_ = TemporaryNameFor(target_);
        const HANDLE handle = CreateExclusively(temporary_);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<intptr_t>(handle);
            openError_.clear();
            return;
        }
        openError_ = LastWindowsError();
        if (openError_ != std::errc::file_exists)
            break;
    }
    temporary_.clear();
}

NewFile::~NewFile() {
    Discard();
}

void NewFile::Discard() {
    if (handle_ != -1)
        CloseHandle(HandleOf(handle_));
    handle_ = -1;
    if (!temporary_.empty())
        DeleteFileW(temporary_.c_str());
    temporary_.clear();
}

std::error_code NewFile::Write(std::span<const uint8_t> bytes) {
    if (handle_ == -1)
        return openError_ ? openError_ : std::make_error_code(std::errc::bad_file_descriptor);
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(HandleOf(handle_), bytes.data(), piece, &written, nullptr))
            return LastWindowsError();
        if (written == 0)
            return std::make_error_code(std::errc::no_space_on_device);
        bytes = bytes.subspan(written);
    }
    return {};
}

// Windows has no flush of a folder: the write-through move returns once the new name is on disk.
std::error_code NewFile::Commit() {
    if (handle_ == -1)
        return openError_ ? openError_ : std::make_error_code(std::errc::bad_file_descriptor);
    const HANDLE handle = HandleOf(handle_);
    handle_ = -1;
    std::error_code error = FlushFileBuffers(handle) ? std::error_code{} : LastWindowsError();
    if (!CloseHandle(handle) && !error)
        error = LastWindowsError();
    if (!error && !MoveFileExW(temporary_.c_str(), target_.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = LastWindowsError();
    if (error) {
        Discard();
        return error;
    }
    temporary_.clear();
    return {};
}

// Like a file, a folder takes the rights its parent hands down.
std::error_code CreateFolder(const std::filesystem::path& folder) {
    return CreateDirectoryW(folder.c_str(), nullptr) ? std::error_code{} : LastWindowsError();
}

}  // namespace varnholt
