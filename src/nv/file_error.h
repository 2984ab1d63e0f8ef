#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace varnholt {

// Why a file operation failed; the numbers are logged and must stay as they are.
enum class FileErrorCause : int {
    None = 0,
    Generic = 1,
    FileNotFound = 2,
    BadPath = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidFile = 6,
    RemoveCurrentDir = 7,
    DirectoryFull = 8,
    BadSeek = 9,
    HardIo = 10,
    SharingViolation = 11,
    LockViolation = 12,
    DiskFull = 13,
    EndOfFile = 14,
};

// The one error of the system that is thrown: the NV jobs catch it and report it.
class FileException : public std::runtime_error {
  public:
    FileException(FileErrorCause cause, std::string fileName);

    FileErrorCause Cause() const { return cause_; }
    const std::string& FileName() const { return fileName_; }

  private:
    FileErrorCause cause_;
    std::string fileName_;
};

// The operator's message for the error, naming the file.
std::string FileErrorText(FileErrorCause cause, const std::string& fileName);

FileErrorCause FileErrorCauseOf(const std::error_code& code);

}  // namespace varnholt
