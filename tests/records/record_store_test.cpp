#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "platform/utf8_path.h"
#include "records/record_store.h"
#include "support/temp_folder.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

RunRecord Record(const std::string& id, const std::string& startedAt, const std::string& result,
                 int line = 1, const std::string& imei = "356938035643809") {
    RunRecord record;
    record.runId = id;
    record.station = "station-a";
    record.line = line;
    record.operation = "upgrade";
    record.startedAt = startedAt;
    record.result = result;
    record.imei = imei;
    record.durationS = 85.5;
    return record;
}

class RecordStoreTest : public testing::Test {
  protected:
    std::unique_ptr<RecordStore> Open(RecordStore::Access access = RecordStore::Access::ReadWrite) {
        std::string error;
        auto store = RecordStore::Open(path_, access, error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    int Scalar(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        const int value =
            sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }

    TempFolder temp_;
    const std::string path_ = Utf8FromPath(temp_.Path() / "records.sqlite");
};

TEST_F(RecordStoreTest, ANewDatabaseIsOwnerOnlyInWalModeAtTheSchemaVersion) {
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(Scalar("PRAGMA user_version"), RecordStore::kSchemaVersion);
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    char** table = nullptr;
    int rows = 0, columns = 0;
    sqlite3_get_table(db, "PRAGMA journal_mode", &table, &rows, &columns, nullptr);
    ASSERT_EQ(rows, 1);
    EXPECT_STREQ(table[1], "wal");
    sqlite3_free_table(table);
    sqlite3_close(db);
    if (fs::path::preferred_separator == '\\') {
        return;  // the folder's access rights govern the file on Windows
    }
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(path_).permissions() & others, fs::perms::none);
}

TEST_F(RecordStoreTest, ARecordSavedAgainIsCompletedInPlaceAndKeepsItsSentMark) {
    auto store = Open();
    std::string error;
    RunRecord record = Record("run-1", "2027-01-03T10:00:00Z", "running");
    ASSERT_TRUE(store->Save(record, error)) << error;
    record.result = "passed";
    record.endedAt = "2027-01-03T10:01:25Z";
    record.failureText = std::nullopt;
    record.outcomeClass = 1;
    ASSERT_TRUE(store->Save(record, error)) << error;
    ASSERT_TRUE(store->MarkSent("run-1", "2027-01-03T10:02:00Z", error)) << error;
    ASSERT_TRUE(store->Save(record, error)) << error;

    std::vector<RunRecord> records;
    ASSERT_TRUE(store->List({}, records, error)) << error;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].result, "passed");
    EXPECT_EQ(records[0].endedAt, "2027-01-03T10:01:25Z");
    EXPECT_EQ(records[0].outcomeClass, 1);
    EXPECT_EQ(records[0].durationS, 85.5);
    EXPECT_FALSE(records[0].failureText);
    std::vector<RunRecord> unsent;
    ASSERT_TRUE(store->Unsent(unsent, error));
    EXPECT_TRUE(unsent.empty());
}

TEST_F(RecordStoreTest, OnlyRunsStillRunningAreCutAndOnlyFinishedOnesWaitToBeSent) {
    auto store = Open();
    std::string error;
    ASSERT_TRUE(store->Save(Record("a", "2027-01-03T10:00:00Z", "running"), error));
    ASSERT_TRUE(store->Save(Record("b", "2027-01-03T11:00:00Z", "failed"), error));
    std::vector<RunRecord> unsent;
    ASSERT_TRUE(store->Unsent(unsent, error));
    ASSERT_EQ(unsent.size(), 1u);
    EXPECT_EQ(unsent[0].runId, "b");

    int cut = 0;
    ASSERT_TRUE(store->MarkCut("2027-01-03T12:00:00Z", cut, error)) << error;
    EXPECT_EQ(cut, 1);
    std::optional<RunRecord> a;
    ASSERT_TRUE(store->Find("a", a, error));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->result, "cut");
    EXPECT_EQ(a->endedAt, "2027-01-03T12:00:00Z");
    ASSERT_TRUE(store->Unsent(unsent, error));
    EXPECT_EQ(unsent.size(), 2u);
}

struct FilterCase {
    const char* name;
    RecordFilter filter;
    std::vector<std::string> ids;  // newest first
};

class RecordFilterTest : public RecordStoreTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(RecordFilterTest, ListsTheRunsTheFilterTakesNewestFirst) {
    auto store = Open();
    std::string error;
    for (const RunRecord& record :
         {Record("d1", "2027-01-01T09:00:00Z", "passed", 1),
          Record("d2", "2027-01-02T09:00:00Z", "failed", 2, "490154203237518"),
          Record("d3", "2027-01-03T09:00:00Z", "cut", 2),
          Record("d4", "2027-01-03T15:30:00Z", "passed", 8)}) {
        ASSERT_TRUE(store->Save(record, error)) << error;
    }
    std::vector<RunRecord> records;
    ASSERT_TRUE(store->List(GetParam().filter, records, error)) << error;
    std::vector<std::string> ids;
    for (const RunRecord& record : records) {
        ids.push_back(*record.runId);
    }
    EXPECT_EQ(ids, GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, RecordFilterTest,
    testing::Values(FilterCase{"all", {}, {"d4", "d3", "d2", "d1"}},
                    FilterCase{"sinceDate", {.since = "2027-01-02"}, {"d4", "d3", "d2"}},
                    FilterCase{"sinceTime", {.since = "2027-01-03T12:00:00Z"}, {"d4"}},
                    FilterCase{"imei", {.imei = "490154203237518"}, {"d2"}},
                    FilterCase{"result", {.result = "passed"}, {"d4", "d1"}},
                    FilterCase{"line", {.line = 2}, {"d3", "d2"}},
                    FilterCase{
                        "together", {.since = "2027-01-02", .result = "cut", .line = 2}, {"d3"}},
                    FilterCase{"none", {.result = "stopped"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordStoreTest, ARunIsFoundByTheStartOfItsIdUnlessTwoShareIt) {
    auto store = Open();
    std::string error;
    ASSERT_TRUE(store->Save(Record("abc123", "2027-01-03T10:00:00Z", "passed"), error));
    ASSERT_TRUE(store->Save(Record("abd456", "2027-01-03T11:00:00Z", "passed"), error));
    std::optional<RunRecord> found;
    ASSERT_TRUE(store->Find("abc", found, error)) << error;
    ASSERT_TRUE(found);
    EXPECT_EQ(found->runId, "abc123");
    ASSERT_TRUE(store->Find("zzz", found, error));
    EXPECT_FALSE(found);
    EXPECT_FALSE(store->Find("ab", found, error));
    EXPECT_NE(error.find("more than one"), std::string::npos) << error;
}

TEST_F(RecordStoreTest, AnOlderDatabaseIsBroughtUpAndANewerOneIsNotWritten) {
    {
        std::ofstream(temp_.Path() / "records.sqlite");  // an empty file: version 0
    }
    ASSERT_TRUE(Open());
    EXPECT_EQ(Scalar("PRAGMA user_version"), RecordStore::kSchemaVersion);

    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string error;
    EXPECT_FALSE(RecordStore::Open(path_, RecordStore::Access::ReadWrite, error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    // What it holds can still be read.
    EXPECT_TRUE(RecordStore::Open(path_, RecordStore::Access::ReadOnly, error)) << error;
}

TEST_F(RecordStoreTest, WhatCannotBeReadIsRefusedNamingTheFile) {
    std::string error;
    EXPECT_FALSE(RecordStore::Open(path_, RecordStore::Access::ReadOnly, error));
    EXPECT_NE(error.find(path_), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path_)) << "reading created the database";

    std::ofstream(temp_.Path() / "records.sqlite") << std::string(4096, 'x');
    error.clear();
    EXPECT_FALSE(RecordStore::Open(path_, RecordStore::Access::ReadOnly, error));
    EXPECT_NE(error.find(path_), std::string::npos) << error;
}

}  // namespace
}  // namespace varnholt
