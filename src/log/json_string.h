#pragma once

#include <string>

namespace varnholt {

// The text as a JSON string, quotes and all; the bytes stay UTF-8, control characters escaped.
std::string JsonString(const std::string& text);

}  // namespace varnholt
