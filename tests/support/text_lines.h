#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace varnholt {

// The text's lines, without their line ends.
inline std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace varnholt
