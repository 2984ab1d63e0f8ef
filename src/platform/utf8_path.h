#pragma once

#include <filesystem>
#include <string>

namespace varnholt {

// Paths travel as UTF-8 text; these keep Windows from reading them in the ANSI code page.
inline std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace varnholt
