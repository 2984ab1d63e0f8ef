#pragma once

#include "platform/local_time.h"

namespace varnholt {

// The operating system's local time.
class SystemLocalTime : public LocalTimeSource {
  public:
    LocalTime Now() override;
};

}  // namespace varnholt
