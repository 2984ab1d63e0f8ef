#pragma once

#include <ostream>
#include <string>

#include "records/record_server.h"
#include "records/record_store.h"

namespace varnholt {

// Exit codes of `varnholt records`.
constexpr int kRecordsOk = 0;
// show: no such run; sync: the server could not take every record (the rest stay queued).
constexpr int kRecordsNotDone = 1;
// The database cannot be read, or the command line was refused.
constexpr int kRecordsBadInput = 2;

enum class RecordFormat { Text, Json, Csv };

// What a user reads of the station's records. Each writes to `out`, tells a failure on `err` in
// one line, and returns its exit code; only sync writes to the database (which records were
// sent).
int ListRecords(RecordStore& store, const RecordFilter& filter, RecordFormat format,
                std::ostream& out, std::ostream& err);
int ShowRecord(RecordStore& store, const std::string& runId, bool json, std::ostream& out,
               std::ostream& err);
// Counts per day, result, firmware version and line, with the average duration.
int SummarizeRecords(RecordStore& store, bool json, std::ostream& out, std::ostream& err);
int SendRecordsNow(RecordStore& store, RecordServer& server, std::ostream& out, std::ostream& err);

// The form of a filter's values, checked before the database is opened; the reason when one is
// refused.
std::string FilterRefusal(const RecordFilter& filter);

}  // namespace varnholt
