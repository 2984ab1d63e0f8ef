/*
 * Splits the current time into local calendar fields, turning tm's years since 1900 and zero-based
 * months into ordinary ones.
 */
#include "platform/system_local_time.h"

#include <time.h>

namespace varnholt {

LocalTime SystemLocalTime::Now() {
    const time_t now = time(nullptr);
    struct tm parts {};
    localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace varnholt
