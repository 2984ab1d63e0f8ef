#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnholt {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The names of what a folder holds, as UTF-8 and in sorted order.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

}  // namespace varnholt
