#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/run_record.h"

struct sqlite3;

namespace varnholt {

// Which records a listing takes; empty fields take all.
struct RecordFilter {
    std::string since{};  // started at or after: a date (2027-01-03) or an ISO 8601 time
    std::string imei{};
    std::string result{};
    std::optional<int> line{};  // 1 to 8
};

// The station's SQLite database of run records. Every call returns false with the reason and
// leaves the database as it was; nothing throws. One object is one connection: the writer thread
// and the sender each hold their own, and WAL lets readers in other processes read meanwhile.
class RecordStore {
  public:
    // The schema's version in user_version; each version above 0 has its step in the migration.
    static constexpr int kSchemaVersion = 1;

    enum class Access { ReadOnly, ReadWrite };
    // Opens the database; ReadWrite creates it owner-only and brings its schema up to date.
    static std::unique_ptr<RecordStore> Open(const std::string& path, Access access,
                                             std::string& error);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Inserts the record or replaces the one of its run id; whether it was sent is kept.
    bool Save(const RunRecord& record, std::string& error);
    // Every record still running is closed as cut at that time; their number in `count`.
    bool MarkCut(const std::string& endedAt, int& count, std::string& error);
    // Newest first.
    bool List(const RecordFilter& filter, std::vector<RunRecord>& records, std::string& error);
    // By run id, or by a prefix that only one run id has.
    bool Find(const std::string& runId, std::optional<RunRecord>& record, std::string& error);
    // Finished records the server has not yet confirmed, oldest first.
    bool Unsent(std::vector<RunRecord>& records, std::string& error);
    bool MarkSent(const std::string& runId, const std::string& sentAt, std::string& error);
    // Rows of a grouped count: the group's value, runs, passed, failed, stopped, cut, average
    // duration of the finished ones.
    struct SummaryRow {
        std::string group;
        int64_t runs = 0, passed = 0, failed = 0, stopped = 0, cut = 0;
        std::optional<double> averageDurationS;
    };
    // Grouped by an expression of the columns, as the summary names them.
    bool Summary(const std::string& groupExpression, std::vector<SummaryRow>& rows,
                 std::string& error);

  private:
    explicit RecordStore(sqlite3* db) : db_(db) {}
    bool Migrate(std::string& error);

    sqlite3* db_;
};

}  // namespace varnholt
