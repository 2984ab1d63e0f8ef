#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/utf8_path.h"
#include "records/run_records.h"
#include "support/whole_program_fixture.h"

namespace varnholt {

// The program with its runs recorded in a database of the test's own, and the records' notices
// kept.
class RecordedProgramFixture : public WholeProgramFixture {
  protected:
    void OpenRecorded(sim::ModemConfig config = {}, std::unique_ptr<RecordServer> server = nullptr,
                      std::chrono::milliseconds retryInterval = std::chrono::seconds(30)) {
        records_ = std::make_unique<RunRecords>(
            RunRecordsSettings{.databasePath = database_,
                               .station = "test-station",
                               .programVersion = "9.9.9",
                               .notice =
                                   [this](const std::string& text) {
                                       std::lock_guard lock(noticesMutex_);
                                       notices_.push_back(text);
                                   },
                               .server = std::move(server),
                               .retryInterval = retryInterval});
        runWatcher_ = records_.get();
        Open(std::move(config));
    }
    // The program and its records' threads gone, everything written.
    void CloseRecorded() {
        Close();
        records_.reset();
    }
    std::vector<RunRecord> CloseAndList() {
        CloseRecorded();
        std::string error;
        auto store = RecordStore::Open(database_, RecordStore::Access::ReadOnly, error);
        EXPECT_TRUE(store) << error;
        std::vector<RunRecord> records;
        if (store) {
            EXPECT_TRUE(store->List({}, records, error)) << error;
        }
        return records;
    }
    std::vector<std::string> Notices() {
        std::lock_guard lock(noticesMutex_);
        return notices_;
    }

    std::string database_ = Utf8FromPath(temp_.Path() / "records.sqlite");
    std::unique_ptr<RunRecords> records_;

  private:
    std::mutex noticesMutex_;
    std::vector<std::string> notices_;
};

}  // namespace varnholt
