#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnholt {

// Read-only view of HKEY_LOCAL_MACHINE. Keys use backslashes, as on Windows. A missing key and a
// missing value both read as nothing.
class Registry {
public:
    virtual ~Registry() = default;
    virtual std::optional<uint32_t> ReadDword(const std::string& key, const std::string& name) = 0;
    virtual std::optional<std::string> ReadString(const std::string& key,
                                                  const std::string& name) = 0;
};

}  // namespace varnholt
