#pragma once

#include <cstddef>
#include <map>

namespace varnholt::sim {

// The byte ranges of an image that writes have covered, so that the parts no write reached are
// told apart from written zeros.
class WrittenRanges {
  public:
    void Add(size_t begin, size_t end);
    // The bytes in [0, size) that no write covered.
    size_t Unwritten(size_t size) const;
    const std::map<size_t, size_t>& Ranges() const { return ranges_; }

    bool operator==(const WrittenRanges&) const = default;

  private:
    std::map<size_t, size_t> ranges_;  // begin to end, disjoint and not touching
};

}  // namespace varnholt::sim
