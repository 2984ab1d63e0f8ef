#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/serial_port.h"
#include "link/settled_input.h"
#include "platform/clock.h"

namespace varnholt {

struct FramedReplyWait {
    bool opensWithFlag;       // DLOAD and streaming replies; not DIAG
    SettlePolls designPolls;  // the gap of these judges input that has no closing flag yet
    uint32_t quietGapMs;      // no byte after the closing flag for this long: complete
    uint32_t timeoutMs;
    size_t maxBytes;  // more than this is not read
};

struct FramedReply {
    uint32_t elapsedMs;  // since the wait began
    bool tooLarge;       // more than maxBytes arrived
};

// The fast pacing's reply collection: reads input into `into` as it arrives, waiting on the port
// in between, until it ends with a closing flag and the quiet gap passed without another byte.
// Input that stops without a closing flag is taken once one design poll brought nothing new, as
// the design's rule would; nothing at all after more than timeoutMs leaves `into` empty.
FramedReply CollectFramedReply(SerialPort& port, Clock& clock, const FramedReplyWait& wait,
                               std::vector<uint8_t>& into);

}  // namespace varnholt
