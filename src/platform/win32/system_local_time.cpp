/*
 * Reads the system's local date and time, down to whole seconds.
 */
#include "platform/system_local_time.h"

#include <windows.h>

namespace varnholt {

LocalTime SystemLocalTime::Now() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace varnholt
