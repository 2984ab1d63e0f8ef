#pragma once

#include "platform/registry.h"

namespace varnholt {

// HKEY_LOCAL_MACHINE, opened for reading only: the tool never writes the drivers' keys.
class Win32Registry : public Registry {
  public:
    std::optional<uint32_t> ReadDword(const std::string& key, const std::string& name) override;
    std::optional<std::string> ReadString(const std::string& key, const std::string& name) override;
};

}  // namespace varnholt
