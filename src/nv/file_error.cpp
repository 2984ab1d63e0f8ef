/*
 * Turns standard library error codes into causes, and causes into Chinese messages that name the
 * file. The first step searches a table of conditions, the second picks a template by the number
 * of the cause. FileException takes the second step while it is constructed, so what() already
 * holds the finished message.
 */
#include "nv/file_error.h"

#include <utility>

namespace varnholt {
namespace {

// Indexed by cause; "%1" stands for the file name.
constexpr const char* kTexts[] = {
    "无错误发生。",
    "在对 %1 进行访问时发生了一个不明错误。",
    "没有找到 %1。",
    "%1 中包含无效的路径。",
    "无法打开 %1 因为太多文件已被打开。",
    "对 %1 的存取被拒绝。",
    "一个无效的文件柄与 %1 相关联。",
    "无法删除 %1 因为它是当前目录。",
    "该目录已满，无法创建 %1。",
    "对 %1 进行查找失败。",
    "在存取 %1 时一个硬件输入/输出错误被报告。",
    "在存取 %1 时发生共享违例。",
    "在存取 %1 时发生锁违例。",
    "在存取 %1 时磁盘已满。",
    "试图越过其尾端对 %1 进行读写。",
};

struct CauseOfErrc {
    std::errc errc;
    FileErrorCause cause;
};

// Several conditions can share a cause. RemoveCurrentDir, DirectoryFull and EndOfFile have no row,
// so no error code is turned into them.
constexpr CauseOfErrc kCauses[] = {
    {std::errc::no_such_file_or_directory, FileErrorCause::FileNotFound},
    {std::errc::not_a_directory, FileErrorCause::BadPath},
    {std::errc::filename_too_long, FileErrorCause::BadPath},
    {std::errc::invalid_argument, FileErrorCause::BadPath},
    {std::errc::too_many_files_open, FileErrorCause::TooManyOpenFiles},
    {std::errc::too_many_files_open_in_system, FileErrorCause::TooManyOpenFiles},
    {std::errc::permission_denied, FileErrorCause::AccessDenied},
    {std::errc::operation_not_permitted, FileErrorCause::AccessDenied},
    {std::errc::read_only_file_system, FileErrorCause::AccessDenied},
    {std::errc::is_a_directory, FileErrorCause::AccessDenied},
    {std::errc::bad_file_descriptor, FileErrorCause::InvalidFile},
    {std::errc::invalid_seek, FileErrorCause::BadSeek},
    {std::errc::io_error, FileErrorCause::HardIo},
    {std::errc::device_or_resource_busy, FileErrorCause::SharingViolation},
    {std::errc::text_file_busy, FileErrorCause::SharingViolation},
    {std::errc::no_lock_available, FileErrorCause::LockViolation},
    {std::errc::no_space_on_device, FileErrorCause::DiskFull},
    {std::errc::file_too_large, FileErrorCause::DiskFull},
};

std::string TextFor(FileErrorCause cause) {
    // The cast makes a negative number huge, so one comparison covers both ends: -1 and 15 both
    // get the Generic text at index 1.
    const auto index = static_cast<size_t>(cause);
    return index < std::size(kTexts) ? kTexts[index] : kTexts[1];
}

}  // namespace

// The base class is initialized before the members, so the message is built while fileName still
// holds its text.
FileException::FileException(FileErrorCause cause, std::string fileName)
    : std::runtime_error(FileErrorText(cause, fileName)),
      cause_(cause),
      fileName_(std::move(fileName)) {}

std::string FileErrorText(FileErrorCause cause, const std::string& fileName) {
    std::string text = TextFor(cause);
    const size_t at = text.find("%1");
    // The text for None has no mark and stays as it is. A "%1" inside the file name itself is not
    // replaced again.
    if (at != std::string::npos) {
        text.replace(at, 2, fileName);
    }
    return text;
}

FileErrorCause FileErrorCauseOf(const std::error_code& code) {
    if (!code) {
        return FileErrorCause::None;
    }
    for (const CauseOfErrc& entry : kCauses) {
        // An errc compares as a portable condition, so a system code matches when its category
        // maps it to that errc.
        if (code == entry.errc) {
            return entry.cause;
        }
    }
    return FileErrorCause::Generic;
}

}  // namespace varnholt
