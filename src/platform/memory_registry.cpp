#include "platform/memory_registry.h"

namespace varnholt {

std::optional<uint32_t> MemoryRegistry::ReadDword(const std::string& key, const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = values_.find({key, name});
    if (it == values_.end() || !std::holds_alternative<uint32_t>(it->second)) {
        return std::nullopt;
    }
    return std::get<uint32_t>(it->second);
}

std::optional<std::string> MemoryRegistry::ReadString(const std::string& key,
                                                      const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = values_.find({key, name});
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) {
        return std::nullopt;
    }
    return std::get<std::string>(it->second);
}

void MemoryRegistry::SetDword(const std::string& key, const std::string& name, uint32_t value) {
    std::lock_guard lock(mutex_);
    values_[{key, name}] = value;
}

void MemoryRegistry::SetString(const std::string& key, const std::string& name,
                               const std::string& value) {
    std::lock_guard lock(mutex_);
    values_[{key, name}] = value;
}

void MemoryRegistry::RemoveValue(const std::string& key, const std::string& name) {
    std::lock_guard lock(mutex_);
    values_.erase({key, name});
}

void MemoryRegistry::RemoveKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    std::erase_if(values_, [&](const auto& entry) { return entry.first.first == key; });
}

}  // namespace varnholt
