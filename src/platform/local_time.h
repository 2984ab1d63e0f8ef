#pragma once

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
};

}  // namespace varnholt
