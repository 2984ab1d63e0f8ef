#pragma once

#include <filesystem>

#include "platform/registry.h"

namespace varnholt {

// HKEY_LOCAL_MACHINE as published in a .reg file (<state>/registry.reg). The file is read whole at
// every query, since the simulated driver replaces it while we run; a missing file reads as empty.
class PosixRegistry : public Registry {
  public:
    explicit PosixRegistry(std::filesystem::path file);

    std::optional<uint32_t> ReadDword(const std::string& key, const std::string& name) override;
    std::optional<std::string> ReadString(const std::string& key, const std::string& name) override;

  private:
    template <typename T>
    std::optional<T> ReadValue(const std::string& key, const std::string& name);

    std::filesystem::path file_;
};

}  // namespace varnholt
