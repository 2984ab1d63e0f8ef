#pragma once

#include <string>

namespace varnholt {

// printf-style formatting into a string. The format is always one of our own texts; anything that
// came from outside goes in as an argument.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace varnholt
