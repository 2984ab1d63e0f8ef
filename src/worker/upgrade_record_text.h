#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace varnholt {

// A text field of a line record, which holds its text zero-terminated when the field has room.
template <size_t N>
std::string RecordText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

}  // namespace varnholt
