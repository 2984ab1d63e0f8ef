/*
 * Declares the clock that runs on real time, not simulated time.
 */
#pragma once

#include "platform/clock.h"

namespace varnholt {

class RealClock : public Clock {
public:
    void Sleep(uint32_t ms) override;
    uint32_t TickCount() override;
};

}  // namespace varnholt
