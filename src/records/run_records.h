#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "records/record_server.h"
#include "records/record_store.h"
#include "records/run_record.h"
#include "worker/run_watcher.h"

namespace varnholt {

struct RunRecordsSettings {
    std::string databasePath;
    std::string station;
    std::string programVersion;
    // Told, from the records' own threads, of a database that cannot be written and of a server
    // that stops or starts answering again.
    std::function<void(const std::string&)> notice;
    // The server every record also goes to; none keeps them on the station.
    std::unique_ptr<RecordServer> server;
    // How long the sender waits after the server did not answer before it tries again.
    std::chrono::milliseconds retryInterval{30000};
};

// A record of every run: begun on the job's thread when the run begins, completed when it ends,
// and written by a thread of its own, so that a slow or unwritable database never holds up a
// job. With a server, a second thread sends the finished records that the database holds unsent,
// after every run and until the server has them all: the database is the queue.
class RunRecords : public RunWatcher {
  public:
    explicit RunRecords(RunRecordsSettings settings);
    // Writes what was handed over, then ends both threads.
    ~RunRecords() override;
    RunRecords(const RunRecords&) = delete;
    RunRecords& operator=(const RunRecords&) = delete;

    void StationOpens() override;
    void RunBegins(LineContext& context, LineOperation operation) override;
    void RunEnds(LineContext& context, const RunEnding& ending) override;
    void RunReturns(LineContext& context) override;
    void Settle() override;

  private:
    struct OpenRun {
        RunRecord record;
        uint32_t startTick;
        std::filesystem::file_time_type startFileTime;
        std::string nvBackupPath;
        std::string imageFolder;
    };
    using Task = std::function<void(RecordStore&)>;
    void Hand(Task task);
    void WriteTasks();
    // Opens the database when it is not yet; the notice once while it cannot be.
    RecordStore* Store();
    void TakeImageSet(RunRecord& record, const std::string& folder);
    void Save(const RunRecord& record);
    void Notice(const std::string& text);
    void SendRecords();
    void WakeSender();

    RunRecordsSettings settings_;
    std::mutex runsMutex_;
    std::array<std::optional<OpenRun>, 8> runs_;

    std::mutex tasksMutex_;
    std::condition_variable tasksChanged_;
    std::deque<Task> tasks_;
    bool writing_ = false;
    bool ending_ = false;
    // The writer thread's own.
    std::unique_ptr<RecordStore> store_;
    bool storeNoticed_ = false;
    std::map<std::string, std::optional<std::string>> imageSetDigests_;
    std::thread writer_;

    std::mutex senderMutex_;
    std::condition_variable senderWake_;
    bool sendWanted_ = false;
    bool senderEnding_ = false;
    std::thread sender_;
};

}  // namespace varnholt
