#pragma once

#include <filesystem>
#include <string>

namespace varnholt {

// Paths travel as UTF-8 text; these keep Windows from reading them in the ANSI code page.
inline std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A folder and a name joined by the platform's separator, as UTF-8 text. A folder that ends with
// a separator already, as the document's NV folder does, gets no second one.
inline std::string JoinPath(const std::string& folder, const std::string& name) {
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    if (!folder.empty() && (folder.back() == separator || folder.back() == '/')) {
        return folder + name;
    }
    return folder + separator + name;
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace varnholt
