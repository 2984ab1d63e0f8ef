#pragma once

#include <string>
#include <string_view>

namespace varnholt {

// Texts are UTF-8 in memory; Windows takes UTF-16 through its W functions.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace varnholt
