#include "sim/written_ranges.h"

#include <algorithm>
#include <iterator>

namespace varnholt::sim {

void WrittenRanges::Add(size_t begin, size_t end) {
    if (begin >= end) {
        return;
    }
    // Swallow every range that overlaps or touches [begin, end).
    auto it = ranges_.upper_bound(begin);
    if (it != ranges_.begin() && std::prev(it)->second >= begin) {
        --it;
    }
    while (it != ranges_.end() && it->first <= end) {
        begin = std::min(begin, it->first);
        end = std::max(end, it->second);
        it = ranges_.erase(it);
    }
    ranges_.emplace(begin, end);
}

size_t WrittenRanges::Unwritten(size_t size) const {
    size_t covered = 0;
    for (const auto& [begin, end] : ranges_) {
        if (begin < size) {
            covered += std::min(end, size) - begin;
        }
    }
    return size - covered;
}

}  // namespace varnholt::sim
