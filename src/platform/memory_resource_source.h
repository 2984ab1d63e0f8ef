#pragma once

#include <map>
#include <utility>
#include <vector>

#include "platform/resource_source.h"

namespace varnholt {

// Resources held in memory, for tests.
class MemoryResourceSource : public ResourceSource {
  public:
    void Add(int id, std::vector<uint8_t> bytes) { resources_[id] = std::move(bytes); }

    std::optional<std::span<const uint8_t>> Find(int id) override {
        auto found = resources_.find(id);
        if (found == resources_.end())
            return std::nullopt;
        return std::span<const uint8_t>(found->second);
    }

  private:
    std::map<int, std::vector<uint8_t>> resources_;
};

}  // namespace varnholt
