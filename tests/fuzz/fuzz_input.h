#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace varnholt::fuzz {

// A property every input must keep: libFuzzer takes the abort as a finding.
inline void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Takes a fuzzer's bytes apart from the front; reads past the end give zeros and empty pieces, so
// every input means something.
class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return used_ < size_ ? data_[used_++] : 0; }
    std::vector<uint8_t> Bytes(size_t count) {
        const size_t taken = count < Left() ? count : Left();
        std::vector<uint8_t> bytes(data_ + used_, data_ + used_ + taken);
        used_ += taken;
        return bytes;
    }
    std::vector<uint8_t> Rest() { return Bytes(Left()); }
    size_t Left() const { return size_ - used_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t used_ = 0;
};

}  // namespace varnholt::fuzz
