#pragma once

#include <string>

#include "platform/local_time.h"

namespace varnholt {

// Writes a transcript to a new file "ActionLog<line + 1>_<date>.txt" in the log folder, the date
// being year, month, day, hour, minute and second run together without leading zeros. A name
// already taken (the same second, or another date with the same text) gets "_2", "_3", ... before
// ".txt", so that no earlier file is overwritten. The file has the platform's text line ends.
struct WrittenActionLog {
    std::string path;
    std::string error;  // empty when the whole transcript is in the file
};
WrittenActionLog WriteActionLogFile(const std::string& logFolder, int line, const LocalTime& time,
                                    const std::string& transcript);

}  // namespace varnholt
