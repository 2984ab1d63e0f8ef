#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <variant>

#include "platform/registry.h"

namespace varnholt {

// An in-memory registry that a simulated driver writes while search threads read it.
class MemoryRegistry : public Registry {
public:
    std::optional<uint32_t> ReadDword(const std::string& key, const std::string& name) override;
    std::optional<std::string> ReadString(const std::string& key, const std::string& name) override;

    void SetDword(const std::string& key, const std::string& name, uint32_t value);
    void SetString(const std::string& key, const std::string& name, const std::string& value);
    void RemoveValue(const std::string& key, const std::string& name);
    void RemoveKey(const std::string& key);

private:
    using Value = std::variant<uint32_t, std::string>;
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Value> values_;
};

}  // namespace varnholt
