#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace varnholt {

using TextField = std::optional<std::string>;
using IntegerField = std::optional<int64_t>;
using RealField = std::optional<double>;

// One run of one line (upgrade, repair, backup, restore), as the station keeps it and the server
// receives it. Empty fields are not known (a run cut before the backup has no IMEI).
struct RunRecord {
    TextField runId;      // unique across stations: the server tells records apart by it
    TextField station;    // host name
    IntegerField line;    // 1 to 8, as every text shows it
    TextField operation;  // upgrade, repair, backup, restore
    TextField startedAt;  // UTC, ISO 8601
    TextField endedAt;
    RealField durationS;
    TextField esn;  // hex, as the phone text shows it
    TextField imei;
    TextField firmwareBefore;
    TextField firmwareAfter;
    TextField imageSetSha256;
    IntegerField imageSetGenerated;  // 1 for the generated test set
    TextField result;                // running, passed, failed, stopped, cut
    IntegerField outcomeClass;       // 0 to 5; none for an upgrade that succeeded
    TextField failureText;
    TextField failureTranslation;
    TextField nvBackupFile;
    TextField nvBackupSha256;
    IntegerField nvRead;
    IntegerField nvInactive;
    IntegerField nvMissed;
    IntegerField nvWrittenBack;
    IntegerField nvKept;
    TextField pacing;
    TextField programVersion;
};

// The results a record can hold.
inline constexpr const char* kResultRunning = "running";
inline constexpr const char* kResultPassed = "passed";
inline constexpr const char* kResultFailed = "failed";
inline constexpr const char* kResultStopped = "stopped";
inline constexpr const char* kResultCut = "cut";

// A column of the record: its name in every store and output, and the field it holds. One table
// serves the SQLite and PostgreSQL schemas, the statements and the JSON and CSV output.
struct RecordColumn {
    const char* name;
    std::variant<TextField RunRecord::*, IntegerField RunRecord::*, RealField RunRecord::*> field;
    const char* meaning;  // for the README and --help
};

extern const std::array<RecordColumn, 26> kRecordColumns;

// The field's value as text, nothing for an empty one; numbers in the same form in every locale.
std::optional<std::string> ColumnText(const RunRecord& record, const RecordColumn& column);

}  // namespace varnholt
