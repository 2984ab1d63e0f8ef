#include "records/record_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <functional>

#include "platform/owner_only_file.h"
#include "platform/utf8_path.h"

namespace varnholt {
namespace {

// Another process writing (a second station program never, `records sync` briefly) is waited
// for this long before a write gives up; the writer thread, not a job, waits.
constexpr int kBusyTimeoutMs = 5000;

const char* SqlType(const RecordColumn& column) {
    switch (column.field.index()) {
        case 0:
            return "TEXT";
        case 1:
            return "INTEGER";
        default:
            return "REAL";
    }
}

// Each step takes the schema from its version to the next; a database is brought up step by step
// in one transaction, so that it is never left between two versions.
std::string CreateRunsTable() {
    std::string sql = "CREATE TABLE runs (";
    for (const RecordColumn& column : kRecordColumns) {
        sql += std::string(column.name) + " " + SqlType(column) +
               (std::string(column.name) == "run_id" ? " PRIMARY KEY NOT NULL" : "") + ", ";
    }
    // The queue to the server: empty until the server has the record.
    return sql +
           "sent_at TEXT);"
           "CREATE INDEX runs_by_start ON runs (started_at);"
           "CREATE INDEX runs_by_imei ON runs (imei);";
}

const std::vector<std::function<std::string()>>& Migrations() {
    static const std::vector<std::function<std::string()>> steps = {CreateRunsTable};
    return steps;
}

std::string ColumnList() {
    std::string list;
    for (const RecordColumn& column : kRecordColumns) {
        list += (list.empty() ? "" : ", ") + std::string(column.name);
    }
    return list;
}

class Statement {
  public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
            statement_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return statement_ != nullptr; }
    sqlite3_stmt* Get() { return statement_; }
    void Bind(int index, const std::string& text) {
        sqlite3_bind_text(statement_, index, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void Bind(int index, const TextField& value) {
        value ? Bind(index, *value) : static_cast<void>(sqlite3_bind_null(statement_, index));
    }
    void Bind(int index, const IntegerField& value) {
        value ? sqlite3_bind_int64(statement_, index, *value)
              : sqlite3_bind_null(statement_, index);
    }
    void Bind(int index, const RealField& value) {
        value ? sqlite3_bind_double(statement_, index, *value)
              : sqlite3_bind_null(statement_, index);
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return sqlite3_step(statement_); }
    bool Failed(std::string& error) {
        error = sqlite3_errmsg(db_);
        return false;
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

void BindRecord(Statement& statement, const RunRecord& record) {
    int index = 1;
    for (const RecordColumn& column : kRecordColumns) {
        std::visit([&](auto field) { statement.Bind(index++, record.*field); }, column.field);
    }
}

TextField ReadText(sqlite3_stmt* statement, int index) {
    if (sqlite3_column_type(statement, index) == SQLITE_NULL) {
        return std::nullopt;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, index)));
}

RunRecord ReadRecord(sqlite3_stmt* statement) {
    RunRecord record;
    int index = 0;
    for (const RecordColumn& column : kRecordColumns) {
        const bool null = sqlite3_column_type(statement, index) == SQLITE_NULL;
        std::visit(
            [&](auto field) {
                using Field = std::remove_reference_t<decltype(record.*field)>;
                if (null) {
                    record.*field = std::nullopt;
                } else if constexpr (std::is_same_v<Field, TextField>) {
                    record.*field = ReadText(statement, index);
                } else if constexpr (std::is_same_v<Field, IntegerField>) {
                    record.*field = sqlite3_column_int64(statement, index);
                } else {
                    record.*field = sqlite3_column_double(statement, index);
                }
            },
            column.field);
        ++index;
    }
    return record;
}

bool Execute(sqlite3* db, const std::string& sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) {
        return true;
    }
    error = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

bool SelectRecords(Statement& statement, std::vector<RunRecord>& records, std::string& error) {
    if (!statement.Ok()) {
        return statement.Failed(error);
    }
    records.clear();
    int step;
    while ((step = statement.Step()) == SQLITE_ROW) {
        records.push_back(ReadRecord(statement.Get()));
    }
    return step == SQLITE_DONE || statement.Failed(error);
}

}  // namespace

std::unique_ptr<RecordStore> RecordStore::Open(const std::string& path, Access access,
                                               std::string& error) {
    const bool write = access == Access::ReadWrite;
    if (write && !EnsureOwnerOnlyFile(path, error)) {
        error = "cannot create the records database " + path + ": " + error;
        return nullptr;
    }
    sqlite3* db = nullptr;
    const int flags = (write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open the records database " + path + ": " +
                (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    std::unique_ptr<RecordStore> store(new RecordStore(db));
    std::string reason;
    // WAL: the station's writes never wait for a reader, and a reader sees whole records only.
    // NORMAL loses at most the last records at a power cut, never the database.
    const bool ready =
        write ? Execute(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", reason) &&
                    store->Migrate(reason)
              : Execute(db, "SELECT run_id FROM runs LIMIT 0;", reason);
    if (!ready) {
        error = "the records database " + path + " cannot be used: " + reason;
        return nullptr;
    }
    return store;
}

RecordStore::~RecordStore() {
    sqlite3_close(db_);
}

bool RecordStore::Migrate(std::string& error) {
    if (!Execute(db_, "BEGIN IMMEDIATE;", error)) {
        return false;
    }
    Statement version(db_, "PRAGMA user_version;");
    int current =
        version.Ok() && version.Step() == SQLITE_ROW ? sqlite3_column_int(version.Get(), 0) : -1;
    bool ok = current >= 0;
    if (current > kSchemaVersion) {
        error = "its schema version " + std::to_string(current) + " is newer than this program's " +
                std::to_string(kSchemaVersion);
        ok = false;
    }
    for (; ok && current < kSchemaVersion; ++current) {
        ok = Execute(db_, Migrations()[static_cast<size_t>(current)](), error);
    }
    if (ok && current == kSchemaVersion) {
        ok = Execute(db_, "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";", error);
    }
    std::string ignored;
    return ok ? Execute(db_, "COMMIT;", error) : (Execute(db_, "ROLLBACK;", ignored), false);
}

bool RecordStore::Save(const RunRecord& record, std::string& error) {
    std::string values, updates;
    for (const RecordColumn& column : kRecordColumns) {
        values += values.empty() ? "?" : ", ?";
        updates +=
            (updates.empty() ? "" : ", ") + std::string(column.name) + " = excluded." + column.name;
    }
    Statement statement(db_, "INSERT INTO runs (" + ColumnList() + ") VALUES (" + values +
                                 ") ON CONFLICT (run_id) DO UPDATE SET " + updates + ";");
    if (!statement.Ok()) {
        return statement.Failed(error);
    }
    BindRecord(statement, record);
    return statement.Step() == SQLITE_DONE || statement.Failed(error);
}

bool RecordStore::MarkCut(const std::string& endedAt, int& count, std::string& error) {
    Statement statement(db_,
                        "UPDATE runs SET result = 'cut', ended_at = ? WHERE result = 'running';");
    if (!statement.Ok()) {
        return statement.Failed(error);
    }
    statement.Bind(1, endedAt);
    if (statement.Step() != SQLITE_DONE) {
        return statement.Failed(error);
    }
    count = sqlite3_changes(db_);
    return true;
}

bool RecordStore::List(const RecordFilter& filter, std::vector<RunRecord>& records,
                       std::string& error) {
    Statement statement(db_, "SELECT " + ColumnList() +
                                 " FROM runs WHERE (?1 = '' OR started_at >= ?1)"
                                 " AND (?2 = '' OR imei = ?2) AND (?3 = '' OR result = ?3)"
                                 " AND (?4 IS NULL OR line = ?4)"
                                 " ORDER BY started_at DESC, rowid DESC;");
    if (statement.Ok()) {
        statement.Bind(1, filter.since);
        statement.Bind(2, filter.imei);
        statement.Bind(3, filter.result);
        statement.Bind(4, filter.line ? IntegerField(*filter.line) : std::nullopt);
    }
    return SelectRecords(statement, records, error);
}

bool RecordStore::Find(const std::string& runId, std::optional<RunRecord>& record,
                       std::string& error) {
    Statement statement(db_, "SELECT " + ColumnList() +
                                 " FROM runs WHERE substr(run_id, 1, length(?1)) = ?1 LIMIT 2;");
    if (statement.Ok()) {
        statement.Bind(1, runId);
    }
    std::vector<RunRecord> records;
    if (!SelectRecords(statement, records, error)) {
        return false;
    }
    if (records.size() > 1) {
        error = "more than one run id begins with " + runId;
        return false;
    }
    record = records.empty() ? std::nullopt : std::optional<RunRecord>(records.front());
    return true;
}

bool RecordStore::Unsent(std::vector<RunRecord>& records, std::string& error) {
    Statement statement(db_, "SELECT " + ColumnList() +
                                 " FROM runs WHERE sent_at IS NULL AND result <> 'running'"
                                 " ORDER BY started_at, rowid;");
    return SelectRecords(statement, records, error);
}

bool RecordStore::MarkSent(const std::string& runId, const std::string& sentAt,
                           std::string& error) {
    Statement statement(db_, "UPDATE runs SET sent_at = ? WHERE run_id = ?;");
    if (!statement.Ok()) {
        return statement.Failed(error);
    }
    statement.Bind(1, sentAt);
    statement.Bind(2, runId);
    return statement.Step() == SQLITE_DONE || statement.Failed(error);
}

bool RecordStore::Summary(const std::string& groupExpression, std::vector<SummaryRow>& rows,
                          std::string& error) {
    Statement statement(db_, "SELECT coalesce(" + groupExpression +
                                 ", ''), count(*), sum(result = 'passed'), sum(result = 'failed'),"
                                 " sum(result = 'stopped'), sum(result = 'cut'), avg(duration_s)"
                                 " FROM runs GROUP BY 1 ORDER BY 1;");
    if (!statement.Ok()) {
        return statement.Failed(error);
    }
    rows.clear();
    int step;
    while ((step = statement.Step()) == SQLITE_ROW) {
        sqlite3_stmt* row = statement.Get();
        SummaryRow summary{ReadText(row, 0).value_or(""),
                           sqlite3_column_int64(row, 1),
                           sqlite3_column_int64(row, 2),
                           sqlite3_column_int64(row, 3),
                           sqlite3_column_int64(row, 4),
                           sqlite3_column_int64(row, 5),
                           std::nullopt};
        if (sqlite3_column_type(row, 6) != SQLITE_NULL) {
            summary.averageDurationS = sqlite3_column_double(row, 6);
        }
        rows.push_back(summary);
    }
    return step == SQLITE_DONE || statement.Failed(error);
}

}  // namespace varnholt
