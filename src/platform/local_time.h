#pragma once

#include <chrono>

namespace varnholt {

struct LocalTime {
    int year;
    int month;  // 1 to 12
    int day;
    int hour;
    int minute;
    int second;
};

// The wall clock in local time; injectable so that tests pin time stamps and file names.
class LocalTimeSource {
  public:
    virtual ~LocalTimeSource() = default;
    virtual LocalTime Now() = 0;
    // The local time of another moment, such as when a file was written.
    virtual LocalTime At(std::chrono::system_clock::time_point moment) = 0;
};

}  // namespace varnholt
