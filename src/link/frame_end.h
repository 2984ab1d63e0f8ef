#pragma once

#include <cstddef>
#include <cstdint>

namespace varnholt {

// Follows received bytes to tell whether they end with a reply's closing flag. DLOAD and
// streaming replies open with a flag too (the first may be lost), so a flag there closes only an
// open reply and opens one otherwise; in DIAG replies every flag closes.
class FrameEnd {
  public:
    explicit FrameEnd(bool opensWithFlag) : opensWithFlag_(opensWithFlag) {}

    void Feed(const uint8_t* bytes, size_t length);
    // The last byte closed a reply that held at least one byte.
    bool Closed() const { return closed_; }

  private:
    bool opensWithFlag_;
    bool started_ = false;
    bool open_ = false;
    size_t held_ = 0;  // bytes of the open reply
    bool closed_ = false;
};

}  // namespace varnholt
