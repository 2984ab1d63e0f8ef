#include "commands/record_commands.h"

#include <cstdio>

#include "log/json_string.h"
#include "records/utc_time.h"

namespace varnholt {
namespace {

std::string JsonValue(const RunRecord& record, const RecordColumn& column) {
    const std::optional<std::string> value = ColumnText(record, column);
    if (!value) {
        return "null";
    }
    return column.field.index() == 0 ? JsonString(*value) : *value;
}

std::string JsonObject(const RunRecord& record, const std::string& indent) {
    std::string json = "{";
    for (const RecordColumn& column : kRecordColumns) {
        json += (json.size() == 1 ? "\n" : ",\n") + indent + "  " + JsonString(column.name) + ": " +
                JsonValue(record, column);
    }
    return json + "\n" + indent + "}";
}

// RFC 4180: a field with a comma, quote or line end is quoted, its quotes doubled.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

void WriteCsv(const std::vector<RunRecord>& records, std::ostream& out) {
    std::string header;
    for (const RecordColumn& column : kRecordColumns) {
        header += (header.empty() ? "" : ",") + std::string(column.name);
    }
    out << header << "\r\n";
    for (const RunRecord& record : records) {
        std::string line;
        for (const RecordColumn& column : kRecordColumns) {
            line += (&column == kRecordColumns.data() ? "" : ",") +
                    CsvField(ColumnText(record, column).value_or(""));
        }
        out << line << "\r\n";
    }
}

std::string DurationText(const RealField& seconds) {
    if (!seconds) {
        return "";
    }
    const int whole = static_cast<int>(*seconds + 0.5);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

void WriteTable(const std::vector<RunRecord>& records, std::ostream& out) {
    char line[256];
    std::snprintf(line, sizeof line, "%-8s  %-20s  %4s  %-7s  %-7s  %-15s  %6s  %s\n", "run",
                  "started (UTC)", "line", "job", "result", "IMEI", "time", "firmware after");
    out << line;
    for (const RunRecord& record : records) {
        std::snprintf(line, sizeof line, "%-8.8s  %-20s  %4lld  %-7s  %-7s  %-15s  %6s  ",
                      record.runId.value_or("").c_str(), record.startedAt.value_or("").c_str(),
                      static_cast<long long>(record.line.value_or(0)),
                      record.operation.value_or("").c_str(), record.result.value_or("").c_str(),
                      record.imei.value_or("-").c_str(), DurationText(record.durationS).c_str());
        out << line << record.firmwareAfter.value_or("-") << "\n";
        if (record.failureText) {
            out << "          " << *record.failureText
                << (record.failureTranslation ? " (" + *record.failureTranslation + ")" : "")
                << "\n";
        }
    }
    out << records.size() << (records.size() == 1 ? " run\n" : " runs\n");
}

// The summary's groups: its name in the output and the expression of the columns it counts by.
struct SummaryGroup {
    const char* name;
    const char* expression;
};
constexpr SummaryGroup kSummaryGroups[] = {
    {"day", "substr(started_at, 1, 10)"},
    {"result", "result"},
    {"firmware", "coalesce(firmware_after, firmware_before)"},
    {"line", "line"},
};

std::string AverageText(const std::optional<double>& average) {
    if (!average) {
        return "null";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", *average);
    return text;
}

void WriteSummaryJson(const std::vector<std::vector<RecordStore::SummaryRow>>& groups,
                      std::ostream& out) {
    out << "{";
    for (size_t g = 0; g < groups.size(); ++g) {
        out << (g == 0 ? "\n" : ",\n") << "  " << JsonString(kSummaryGroups[g].name) << ": [";
        for (size_t r = 0; r < groups[g].size(); ++r) {
            const RecordStore::SummaryRow& row = groups[g][r];
            out << (r == 0 ? "\n" : ",\n") << "    {\"value\": " << JsonString(row.group)
                << ", \"runs\": " << row.runs << ", \"passed\": " << row.passed
                << ", \"failed\": " << row.failed << ", \"stopped\": " << row.stopped
                << ", \"cut\": " << row.cut
                << ", \"average_duration_s\": " << AverageText(row.averageDurationS) << "}";
        }
        out << "\n  ]";
    }
    out << "\n}\n";
}

void WriteSummaryText(const std::vector<std::vector<RecordStore::SummaryRow>>& groups,
                      std::ostream& out) {
    for (size_t g = 0; g < groups.size(); ++g) {
        char line[256];
        std::snprintf(line, sizeof line, "%sBy %s:\n  %-40s %6s %6s %6s %7s %5s %8s\n",
                      g == 0 ? "" : "\n", kSummaryGroups[g].name, "", "runs", "passed", "failed",
                      "stopped", "cut", "average");
        out << line;
        for (const RecordStore::SummaryRow& row : groups[g]) {
            std::snprintf(line, sizeof line, "  %-40s %6lld %6lld %6lld %7lld %5lld %8s\n",
                          row.group.empty() ? "-" : row.group.c_str(),
                          static_cast<long long>(row.runs), static_cast<long long>(row.passed),
                          static_cast<long long>(row.failed), static_cast<long long>(row.stopped),
                          static_cast<long long>(row.cut),
                          DurationText(row.averageDurationS).c_str());
            out << line;
        }
    }
}

int Failed(std::ostream& err, const std::string& error) {
    err << "varnholt records: " << error << "\n";
    return kRecordsBadInput;
}

}  // namespace

std::string FilterRefusal(const RecordFilter& filter) {
    if (!filter.since.empty() && !IsIsoDateOrTime(filter.since)) {
        return "--since takes a date (2027-01-03) or a UTC time (2027-01-03T14:00:00Z), not " +
               filter.since;
    }
    for (const char* result :
         {"", kResultRunning, kResultPassed, kResultFailed, kResultStopped, kResultCut}) {
        if (filter.result == result) {
            return "";
        }
    }
    return "--result takes running, passed, failed, stopped or cut, not " + filter.result;
}

int ListRecords(RecordStore& store, const RecordFilter& filter, RecordFormat format,
                std::ostream& out, std::ostream& err) {
    std::vector<RunRecord> records;
    std::string error;
    if (!store.List(filter, records, error)) {
        return Failed(err, error);
    }
    switch (format) {
        case RecordFormat::Json:
            out << "[";
            for (size_t i = 0; i < records.size(); ++i) {
                out << (i == 0 ? "\n  " : ",\n  ") << JsonObject(records[i], "  ");
            }
            out << (records.empty() ? "]\n" : "\n]\n");
            break;
        case RecordFormat::Csv:
            WriteCsv(records, out);
            break;
        case RecordFormat::Text:
            WriteTable(records, out);
            break;
    }
    return kRecordsOk;
}

int ShowRecord(RecordStore& store, const std::string& runId, bool json, std::ostream& out,
               std::ostream& err) {
    std::optional<RunRecord> record;
    std::string error;
    if (!store.Find(runId, record, error)) {
        return Failed(err, error);
    }
    if (!record) {
        err << "varnholt records: no run " << runId << "\n";
        return kRecordsNotDone;
    }
    if (json) {
        out << JsonObject(*record, "") << "\n";
        return kRecordsOk;
    }
    for (const RecordColumn& column : kRecordColumns) {
        char name[32];
        std::snprintf(name, sizeof name, "%-20s ", column.name);
        out << name << ColumnText(*record, column).value_or("-") << "\n";
    }
    return kRecordsOk;
}

int SummarizeRecords(RecordStore& store, bool json, std::ostream& out, std::ostream& err) {
    std::vector<std::vector<RecordStore::SummaryRow>> groups;
    for (const SummaryGroup& group : kSummaryGroups) {
        std::string error;
        if (!store.Summary(group.expression, groups.emplace_back(), error)) {
            return Failed(err, error);
        }
    }
    json ? WriteSummaryJson(groups, out) : WriteSummaryText(groups, out);
    return kRecordsOk;
}

int SendRecordsNow(RecordStore& store, RecordServer& server, std::ostream& out, std::ostream& err) {
    int sent = 0;
    std::string error;
    const bool synced = SyncRecords(store, server, sent, error);
    out << sent << (sent == 1 ? " record" : " records") << " sent to " << server.Name() << "\n";
    if (!synced) {
        err << "varnholt records: " << error << "; the rest stay queued on the station\n";
        return kRecordsNotDone;
    }
    return kRecordsOk;
}

}  // namespace varnholt
