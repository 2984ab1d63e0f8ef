#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace varnholt {

// Why a file was not read.
enum class ReadRefusal { None, Unopened, NotRegular, TooLarge, Unread };

struct FileRead {
    std::vector<uint8_t> bytes;
    ReadRefusal refusal = ReadRefusal::None;
    std::error_code error;  // Unopened, Unread: the system's reason
    std::string kind;       // NotRegular: "a FIFO", "a folder", "a device", "a socket"
    uint64_t size = 0;      // the file's length as the system gives it, for a regular file

    explicit operator bool() const { return refusal == ReadRefusal::None; }
    // What kept the file from being read, for a message after its name: "a FIFO, not a regular
    // file", "larger than 37,152 bytes", or the system's reason.
    std::string Reason(size_t maxBytes) const;
};

// Whether a link at the file's own name is followed.
enum class Links { Followed, Refused };
// Whether a file longer than the bound is refused or read up to the bound.
enum class Excess { Refused, LeftUnread };

// Every file the program reads from outside is read here. The open never waits (a FIFO or a
// device is looked at, never read from), only a regular file is read, and never more than
// `maxBytes` + 1 bytes are read or held, so that a giant file or an endless one costs nothing.
FileRead ReadBoundedFile(const std::filesystem::path& path, size_t maxBytes,
                         Links links = Links::Followed, Excess excess = Excess::Refused);

// "37,152": a byte count as messages give it.
std::string GroupedCount(uint64_t count);

}  // namespace varnholt
