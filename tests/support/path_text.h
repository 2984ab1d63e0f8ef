#pragma once

#include <filesystem>
#include <string>

namespace varnholt {

// A path as the UTF-8 text that the program's path operations take.
inline std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace varnholt
