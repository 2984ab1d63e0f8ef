/*
 * Gives local calendar time, either the present or that of a given moment, which goes from system
 * clock to FILETIME to UTC parts to local parts.
 */
#include "platform/system_local_time.h"

#include <windows.h>

#include <cstdint>

namespace varnholt {

namespace {

LocalTime FromSystemTime(const SYSTEMTIME& time) {
    // Filled by position; the weekday and the milliseconds are left out.
    return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

}  // namespace

LocalTime SystemLocalTime::Now() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return FromSystemTime(now);
}

LocalTime SystemLocalTime::At(std::chrono::system_clock::time_point moment) {
    // A FILETIME counts 100 ns steps from 1601, the system clock from 1970.
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    constexpr int64_t kTicksFrom1601To1970 = 116444736000000000;
    ULARGE_INTEGER ticks{};
    // The epoch itself gives 116444736000000000, and one second later gives 10000000 more.
    ticks.QuadPart =
        static_cast<uint64_t>(std::chrono::duration_cast<Ticks>(moment.time_since_epoch()).count() +
                              kTicksFrom1601To1970);
    const FILETIME utc{ticks.LowPart, ticks.HighPart};
    SYSTEMTIME utcParts{};
    SYSTEMTIME local{};
    FileTimeToSystemTime(&utc, &utcParts);
    // The null zone means the current one, with daylight saving judged for that moment's date.
    SystemTimeToTzSpecificLocalTime(nullptr, &utcParts, &local);
    return FromSystemTime(local);
}

}  // namespace varnholt
