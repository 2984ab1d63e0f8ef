#include "platform/system_local_time.h"

#include <time.h>

namespace varnholt {

LocalTime SystemLocalTime::Now() {
    return At(std::chrono::system_clock::now());
}

LocalTime SystemLocalTime::At(std::chrono::system_clock::time_point moment) {
    const time_t seconds = std::chrono::system_clock::to_time_t(moment);
    struct tm parts {};
    localtime_r(&seconds, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace varnholt
