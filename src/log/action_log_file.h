#pragma once

#include <optional>
#include <string>

#include "platform/local_time.h"

namespace varnholt {

// Writes a transcript to a new file "ActionLog<line + 1>_<date>.txt" in the log folder, the date
// being year, month, day, hour, minute and second run together without leading zeros. A name
// already taken (the same second, or another date with the same text) gets "_2", "_3", ... before
// ".txt", so that no earlier file is overwritten. The file has the platform's text line ends.
// Returns the path written, or nothing when the file could not be created or written.
std::optional<std::string> WriteActionLogFile(const std::string& logFolder, int line,
                                              const LocalTime& time, const std::string& transcript);

}  // namespace varnholt
