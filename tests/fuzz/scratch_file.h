#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace varnholt::fuzz {

// A file of this process's own under the system's temporary folder, removed when the process ends.
class ScratchFile {
  public:
    explicit ScratchFile(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("varnholt_fuzz_" + std::to_string(getpid())) / name) {
        std::filesystem::create_directories(path_.parent_path());
    }
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove_all(path_.parent_path(), ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder the file is in, which is this process's alone.
    std::filesystem::path Folder() const { return path_.parent_path(); }

    void Write(const uint8_t* data, size_t size) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

  private:
    std::filesystem::path path_;
};

}  // namespace varnholt::fuzz
