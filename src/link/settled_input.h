#pragma once

#include <cstdint>

#include "link/serial_port.h"
#include "platform/clock.h"

namespace varnholt {

// How a reply is watched: sleep leadMs, count the queued bytes, sleep gapMs, count again.
struct SettlePolls {
    uint32_t leadMs;
    uint32_t gapMs;
};

struct SettledInput {
    uint32_t count;      // bytes queued before the last gap; 0 when nothing arrived in time
    uint32_t elapsedMs;  // since the wait began
};

// Polls until some input has arrived and did not grow over one gap, or more than timeoutMs has
// passed. Never reads: the caller takes the bytes.
SettledInput WaitForSettledInput(SerialPort& port, Clock& clock, SettlePolls polls,
                                 uint32_t timeoutMs);

}  // namespace varnholt
