#pragma once

#include "platform/local_time.h"

namespace varnholt {

// The operating system's local time.
class SystemLocalTime : public LocalTimeSource {
  public:
    LocalTime Now() override;
    LocalTime At(std::chrono::system_clock::time_point moment) override;
};

}  // namespace varnholt
