#pragma once

#include <chrono>
#include <filesystem>

#include "platform/local_time.h"

namespace varnholt {

// Now is pinned; other moments are told in UTC, so that a test's file times give fixed names.
class FixedLocalTime : public LocalTimeSource {
  public:
    LocalTime Now() override { return now; }
    LocalTime At(std::chrono::system_clock::time_point moment) override {
        using namespace std::chrono;
        const auto second = floor<seconds>(moment);
        const auto day = floor<days>(second);
        const year_month_day date{day};
        const hh_mm_ss time{second - day};
        return {static_cast<int>(date.year()),
                static_cast<int>(unsigned(date.month())),
                static_cast<int>(unsigned(date.day())),
                static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count())};
    }
    LocalTime now{2008, 9, 27, 14, 5, 3};
};

// The file time that FixedLocalTime tells as the given time.
inline std::filesystem::file_time_type FileTimeAt(const LocalTime& time) {
    using namespace std::chrono;
    const sys_seconds moment = sys_days{year{time.year} / time.month / time.day} +
                               hours{time.hour} + minutes{time.minute} + seconds{time.second};
    return file_clock::from_sys(moment);
}

}  // namespace varnholt
