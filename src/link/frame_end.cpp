#include "link/frame_end.h"

#include "link/hdlc.h"

namespace varnholt {

void FrameEnd::Feed(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const bool flag = bytes[i] == kHdlcFlag;
        if (!started_) {
            started_ = true;
            // A first byte other than a flag is the inside of a reply whose opening was lost.
            open_ = !opensWithFlag_ || !flag;
        } else if (!opensWithFlag_ && !open_) {
            open_ = true;
        }
        closed_ = false;
        if (!flag) {
            held_ += open_ ? 1 : 0;
            continue;
        }
        if (opensWithFlag_ && !open_) {
            open_ = true;  // an opening flag
            held_ = 0;
            continue;
        }
        closed_ = held_ > 0;
        open_ = false;
        held_ = 0;
    }
}

}  // namespace varnholt
