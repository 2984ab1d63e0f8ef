#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include "records/recorded_program_fixture.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The server takes a second to start; records arrive within a retry or two.
constexpr auto kArrivalLimit = 30s;
constexpr const char* kPassword = "sekret-pass-9731";

// A PostgreSQL server of the test's own, in a temporary folder, on a Unix socket only.
class TestServer {
  public:
    TestServer() : port_(std::to_string(std::random_device()() % 20000 + 40000)) {}
    ~TestServer() {
        if (running_) {
            Stop();
        }
    }
    void Start() { Run("start"), running_ = true; }
    void Stop() { Run("stop"), running_ = false; }
    // With a password the server does not ask for (trust on the socket), to see it never shown.
    std::string Url() const {
        return "postgresql://varnholt:" + std::string(kPassword) +
               "@/postgres?host=" + Utf8FromPath(folder_.Path()) + "&port=" + port_;
    }
    // -1 when the server cannot be asked.
    long Count(const std::string& sql) const {
        PGconn* connection = PQconnectdb(Url().c_str());
        long count = -1;
        if (PQstatus(connection) == CONNECTION_OK) {
            PGresult* result = PQexec(connection, sql.c_str());
            if (PQresultStatus(result) == PGRES_TUPLES_OK) {
                count = std::atol(PQgetvalue(result, 0, 0));
            }
            PQclear(result);
        }
        PQfinish(connection);
        return count;
    }

  private:
    void Run(const std::string& action) {
        const std::string command = std::string("'") + VARNHOLT_TEST_SERVER_SCRIPT + "' " + action +
                                    " '" + Utf8FromPath(folder_.Path()) + "' " + port_;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    TempFolder folder_;
    const std::string port_;
    bool running_ = false;
};

class RecordServerTest : public RecordedProgramFixture {
  protected:
    void SetUp() override {
        server_.Start();
        std::string error;
        auto server = MakeRecordServer(server_.Url(), error);
        ASSERT_TRUE(server) << error;
        OpenRecorded({}, std::move(server), 100ms);
    }
    void TearDown() override { CloseRecorded(); }
    void RecordRuns(int count) {
        for (int i = 0; i < count; ++i) {
            LineContext& context = Line();
            context.SetBusy(true);  // as the starter leaves it; a free line means a stop
            records_->RunBegins(context, LineOperation::BackupNv);
            records_->RunEnds(context, {"備份 \"NV\", failed", Outcome::Failed});
            context.SetBusy(false);
        }
    }
    // Waits in real time, as a server does, until the server holds that many runs.
    bool ServerHoldsSoon(long runs) {
        const auto deadline = std::chrono::steady_clock::now() + kArrivalLimit;
        while (server_.Count("SELECT count(*) FROM runs") != runs) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }
    long Unsent() {
        std::string error;
        auto store = RecordStore::Open(database_, RecordStore::Access::ReadOnly, error);
        std::vector<RunRecord> unsent;
        EXPECT_TRUE(store && store->Unsent(unsent, error)) << error;
        return static_cast<long>(unsent.size());
    }
    TestServer server_;
};

TEST_F(RecordServerTest, RecordsKeptWhileTheServerIsDownArriveOnceWhenItAnswersAgain) {
    RecordRuns(3);
    ASSERT_TRUE(ServerHoldsSoon(3));

    server_.Stop();
    RecordRuns(2);
    records_->Settle();
    const auto deadline = std::chrono::steady_clock::now() + kArrivalLimit;
    while (Notices().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(Unsent(), 2);
    ASSERT_FALSE(Notices().empty());
    EXPECT_NE(Notices()[0].find("does not answer"), std::string::npos) << Notices()[0];
    EXPECT_NE(Notices()[0].find("kept on the station"), std::string::npos) << Notices()[0];

    server_.Start();
    ASSERT_TRUE(ServerHoldsSoon(5));
    EXPECT_EQ(server_.Count("SELECT count(DISTINCT run_id) FROM runs"), 5);
    EXPECT_EQ(server_.Count("SELECT count(*) FROM runs WHERE station = 'test-station' AND "
                            "failure_text = '備份 \"NV\", failed' AND result = 'failed'"),
              5);
    const auto sentDeadline = std::chrono::steady_clock::now() + kArrivalLimit;
    while (Unsent() != 0 && std::chrono::steady_clock::now() < sentDeadline) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(Unsent(), 0);
    for (const std::string& notice : Notices()) {
        EXPECT_EQ(notice.find(kPassword), std::string::npos) << notice;
    }
}

TEST_F(RecordServerTest, ARecordWhoseSentMarkWasLostIsNotStoredTwice) {
    RecordRuns(2);
    ASSERT_TRUE(ServerHoldsSoon(2));
    const auto sentDeadline = std::chrono::steady_clock::now() + kArrivalLimit;
    while (Unsent() != 0 && std::chrono::steady_clock::now() < sentDeadline) {
        std::this_thread::sleep_for(50ms);
    }
    // As if the station had stopped between the server's answer and the mark.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database_.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "UPDATE runs SET sent_at = NULL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(Unsent(), 2);

    std::string error;
    auto store = RecordStore::Open(database_, RecordStore::Access::ReadWrite, error);
    ASSERT_TRUE(store) << error;
    auto server = MakeRecordServer(server_.Url(), error);
    ASSERT_TRUE(server) << error;
    int sent = 0;
    ASSERT_TRUE(SyncRecords(*store, *server, sent, error)) << error;
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(server_.Count("SELECT count(*) FROM runs"), 2);
    EXPECT_EQ(Unsent(), 0);
    EXPECT_EQ(server->Name().find(kPassword), std::string::npos) << server->Name();
}

}  // namespace
}  // namespace varnholt
