#pragma once

#include <filesystem>
#include <vector>

#include "platform/registry.h"

namespace varnholt {

// HKEY_LOCAL_MACHINE as published in .reg files: <state>/registry.reg by the simulated driver,
// <state>/usb-ports.reg for real modems. A value is read from the first file that has it. The
// files are read whole at every query, since their publishers replace them while we run; a
// missing file reads as empty.
class PosixRegistry : public Registry {
  public:
    explicit PosixRegistry(std::vector<std::filesystem::path> files);
    explicit PosixRegistry(std::filesystem::path file) : PosixRegistry(std::vector{file}) {}

    std::optional<uint32_t> ReadDword(const std::string& key, const std::string& name) override;
    std::optional<std::string> ReadString(const std::string& key, const std::string& name) override;

  private:
    template <typename T>
    std::optional<T> ReadValue(const std::string& key, const std::string& name);

    std::vector<std::filesystem::path> files_;
};

}  // namespace varnholt
