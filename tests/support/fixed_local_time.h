/*
 * Pins local time to one settable value, so that time-dependent output is repeatable.
 */
#pragma once

#include "platform/local_time.h"

namespace varnholt {

class FixedLocalTime : public LocalTimeSource {
  public:
    LocalTime Now() override { return now; }
    LocalTime now{2008, 9, 27, 14, 5, 3};
};

}  // namespace varnholt
