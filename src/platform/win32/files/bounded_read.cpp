/*
 * Reads a file into memory up to a byte bound and reports each refusal in the result.
 * ReadBoundedFile opens and closes the handle, so the early returns of ReadOpened need no cleanup.
 * ReadOpened has KindOf turn away what is no regular file, then measures, then reads to the end or
 * the bound. Both work on the one open handle, so a path replaced meanwhile does not change which
 * file is judged and read.
 */
#include "platform/bounded_read.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/files/windows_error.h"

namespace varnholt {
namespace {

FileRead Refused(ReadRefusal refusal, std::error_code error = {}, std::string kind = {}) {
    FileRead read;
    read.refusal = refusal;
    read.error = error;
    read.kind = std::move(kind);
    return read;
}

// What the handle is, when it is no regular file.
std::string KindOf(HANDLE file, Links links) {
    switch (GetFileType(file)) {
        case FILE_TYPE_PIPE:
            return "a FIFO";
        case FILE_TYPE_CHAR:
            return "a device";
        case FILE_TYPE_DISK:
            break;
        default:
            return "not a file";
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return "not a file";
    // Tested before the link case: a link to a folder, when opened itself, carries this attribute
    // too and is named a folder.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return "a folder";
    if (links == Links::Refused && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return "a link";
    return "";
}

FileRead ReadOpened(HANDLE file, size_t maxBytes, Links links, Excess excess) {
    if (std::string kind = KindOf(file, links); !kind.empty())
        return Refused(ReadRefusal::NotRegular, {}, std::move(kind));
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(file, &length))
        return Refused(ReadRefusal::Unread, LastWindowsError());
    FileRead read;
    // Stays the length found at opening even where the excess is cut: 500 bytes with a bound of
    // 100 give 100 bytes and a size of 500.
    read.size = static_cast<uint64_t>(length.QuadPart);
    if (read.size > maxBytes && excess == Excess::Refused) {
        read.refusal = ReadRefusal::TooLarge;
        return read;
    }
    // One byte past the bound shows a file that grew since it was looked at.
    const size_t limit = excess == Excess::Refused ? maxBytes + 1 : maxBytes;
    size_t done = 0;
    // The spare byte lets a file of unchanged length reach its end without another allocation: for
    // 40 bytes 41 are reserved, 40 arrive, and the next read gets 0.
    read.bytes.resize(std::min<uint64_t>(limit, read.size + 1));
    for (;;) {
        if (done == read.bytes.size()) {
            if (done == limit)
                break;
            // Reached when the file has outgrown its measured length. The buffer is full and not
            // empty here, so doubling makes it larger.
            read.bytes.resize(std::min(limit, done * 2));
        }
        DWORD got = 0;
        // ReadFile takes a 32-bit count, so a longer rest is read in pieces of at most 1 GiB.
        const DWORD want = static_cast<DWORD>(std::min<size_t>(read.bytes.size() - done, 1u << 30));
        if (!ReadFile(file, read.bytes.data() + done, want, &got, nullptr))
            return Refused(ReadRefusal::Unread, LastWindowsError());
        if (got == 0)
            break;
        done += got;
    }
    read.bytes.resize(done);
    if (done > maxBytes) {
        read.bytes.clear();
        read.refusal = ReadRefusal::TooLarge;
    }
    return read;
}

}  // namespace

FileRead ReadBoundedFile(const std::filesystem::path& path, size_t maxBytes, Links links,
                         Excess excess) {
    // Folders open only with the backup flag: opened, they are named as folders rather than
    // refused with a bare "access denied".
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (links == Links::Refused ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Refused(ReadRefusal::Unopened, LastWindowsError());
    FileRead read = ReadOpened(file, maxBytes, links, excess);
    CloseHandle(file);
    return read;
}

}  // namespace varnholt
