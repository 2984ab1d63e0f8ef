#pragma once

#include <chrono>
#include <string>

namespace varnholt {

// "2027-01-03T17:49:05Z": the records' times, UTC to the second.
std::string IsoUtc(std::chrono::system_clock::time_point time);
std::string IsoUtcNow();
// Whether the text is a date (2027-01-03) or an ISO 8601 UTC time in the records' form, the two
// forms a filter compares against.
bool IsIsoDateOrTime(const std::string& text);

}  // namespace varnholt
