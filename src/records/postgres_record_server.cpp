#include <libpq-fe.h>

#include <memory>

#include "records/record_server.h"

namespace varnholt {
namespace {

// A server that does not answer holds up only the sender thread, and the end of the program
// waits for it at most this long.
constexpr const char* kConnectTimeoutS = "5";

const char* PostgresType(const RecordColumn& column) {
    switch (column.field.index()) {
        case 0:
            return "TEXT";
        case 1:
            return "BIGINT";
        default:
            return "DOUBLE PRECISION";
    }
}

std::string CreateTableSql() {
    std::string sql = "CREATE TABLE IF NOT EXISTS runs (";
    for (const RecordColumn& column : kRecordColumns) {
        sql += std::string(column.name) + " " + PostgresType(column) +
               (std::string(column.name) == "run_id" ? " PRIMARY KEY" : "") + ", ";
    }
    return sql + "received_at TIMESTAMPTZ NOT NULL DEFAULT now())";
}

std::string InsertSql() {
    std::string columns, values;
    int index = 0;
    for (const RecordColumn& column : kRecordColumns) {
        columns += (columns.empty() ? "" : ", ") + std::string(column.name);
        values += (values.empty() ? "$" : ", $") + std::to_string(++index);
    }
    return "INSERT INTO runs (" + columns + ") VALUES (" + values +
           ") ON CONFLICT (run_id) DO NOTHING";
}

// libpq's reasons run over several lines: one line for a notice.
std::string OneLine(const char* message) {
    std::string text;
    bool gap = false;
    for (const char* c = message != nullptr ? message : ""; *c != '\0'; ++c) {
        if (*c == '\n' || *c == '\t') {
            gap = true;
            continue;
        }
        if (gap && !text.empty()) {
            text += "; ";
        }
        gap = false;
        text += *c;
    }
    return text;
}

// Its CREATE TABLE IF NOT EXISTS tells each time that the table is there.
void IgnoreNotice(void*, const char*) {}

// "user@host:port/database", from the URL's parts without its password.
std::string ServerName(PQconninfoOption* options) {
    std::string user, host, port, database;
    for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        const std::string keyword = option->keyword;
        const std::string value = option->val != nullptr ? option->val : "";
        if (keyword == "user") {
            user = value;
        } else if (keyword == "host") {
            host = value;
        } else if (keyword == "port") {
            port = value;
        } else if (keyword == "dbname") {
            database = value;
        }
    }
    return (user.empty() ? "" : user + "@") + (host.empty() ? "localhost" : host) +
           (port.empty() ? "" : ":" + port) + (database.empty() ? "" : "/" + database);
}

class PostgresRecordServer : public RecordServer {
  public:
    PostgresRecordServer(std::string url, std::string name)
        : url_(std::move(url)), name_(std::move(name)) {}
    ~PostgresRecordServer() override { PQfinish(connection_); }

    bool Send(const RunRecord& record, std::string& error) override {
        if (!Connect(error)) {
            return false;
        }
        std::vector<std::optional<std::string>> texts;
        std::vector<const char*> values;
        for (const RecordColumn& column : kRecordColumns) {
            texts.push_back(ColumnText(record, column));
        }
        for (const auto& text : texts) {
            values.push_back(text ? text->c_str() : nullptr);
        }
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(
            PQexecParams(connection_, InsertSql().c_str(), static_cast<int>(values.size()), nullptr,
                         values.data(), nullptr, nullptr, 0),
            PQclear);
        return Succeeded(result.get(), error);
    }

    const std::string& Name() const override { return name_; }

  private:
    bool Connect(std::string& error) {
        if (connection_ != nullptr && PQstatus(connection_) == CONNECTION_OK) {
            return true;
        }
        PQfinish(connection_);
        // The URL's own settings come last and win over the time-out given here.
        const char* keywords[] = {"connect_timeout", "dbname", nullptr};
        const char* values[] = {kConnectTimeoutS, url_.c_str(), nullptr};
        connection_ = PQconnectdbParams(keywords, values, 1);
        if (PQstatus(connection_) != CONNECTION_OK) {
            error = "the records server " + name_ +
                    " does not answer: " + OneLine(PQerrorMessage(connection_));
            PQfinish(connection_);
            connection_ = nullptr;
            return false;
        }
        PQsetNoticeProcessor(connection_, IgnoreNotice, nullptr);
        const std::unique_ptr<PGresult, decltype(&PQclear)> created(
            PQexec(connection_, CreateTableSql().c_str()), PQclear);
        return Succeeded(created.get(), error);
    }

    bool Succeeded(PGresult* result, std::string& error) {
        if (PQresultStatus(result) == PGRES_COMMAND_OK) {
            return true;
        }
        const bool gone = PQstatus(connection_) != CONNECTION_OK;
        error = "the records server " + name_ +
                (gone ? " does not answer: " : " refused a record: ") +
                OneLine(PQerrorMessage(connection_));
        if (gone) {
            PQfinish(connection_);
            connection_ = nullptr;
        }
        return false;
    }

    const std::string url_;
    const std::string name_;
    PGconn* connection_ = nullptr;
};

}  // namespace

std::unique_ptr<RecordServer> MakeRecordServer(const std::string& url, std::string& error) {
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &message);
    // libpq's reason may quote the URL, password and all: it is not repeated.
    PQfreemem(message);
    if (options == nullptr) {
        error = "VARNHOLT_RECORDS_URL is not a PostgreSQL connection URL (postgresql://...)";
        return nullptr;
    }
    std::string name = ServerName(options);
    PQconninfoFree(options);
    return std::make_unique<PostgresRecordServer>(url, std::move(name));
}

}  // namespace varnholt
