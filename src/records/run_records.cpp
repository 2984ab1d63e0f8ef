#include "records/run_records.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "imageset/generated_image_set.h"
#include "imageset/image_set_table.h"
#include "link/pacing.h"
#include "nv/nv_backup_file.h"
#include "nv/nv_identity.h"
#include "platform/bounded_read.h"
#include "platform/new_file.h"
#include "platform/utf8_path.h"
#include "platform/file_digest.h"
#include "records/utc_time.h"
#include "ui/text_translations.h"
#include "worker/line_context.h"
#include "worker/workbench.h"

namespace varnholt {
namespace {

// The end of the program waits no longer than this for the last records to be written.
constexpr auto kSettleLimit = std::chrono::seconds(3);

const char* OperationName(LineOperation operation) {
    switch (operation) {
        case LineOperation::Upgrade:
            return "upgrade";
        case LineOperation::Repair:
            return "repair";
        case LineOperation::BackupNv:
            return "backup";
        case LineOperation::RestoreNv:
            return "restore";
    }
    return "unknown";
}

std::string NewRunId() {
    std::random_device random;
    std::string id;
    for (int part = 0; part < 4; ++part) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(random()));
        id += hex;
    }
    return id;
}

// The version the modem answered with; nothing while no modem answers.
TextField FirmwareOf(const LineContext& context) {
    return context.GetPhoneState() == PhoneState::Answered ? TextField(context.PhoneText())
                                                           : std::nullopt;
}

// What sha256sum prints for the nine files in name order, hashed once more, so that anyone can
// check a set against a record with the two commands.
std::optional<std::string> ImageSetDigest(const std::string& folder) {
    std::vector<std::string> names;
    for (const ImageSetEntry& entry : kFirmwareFiles) {
        names.emplace_back(entry.fileName);
    }
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names) {
        const std::optional<std::string> digest = Sha256OfFile(JoinPath(folder, name));
        if (!digest) {
            return std::nullopt;
        }
        listing += *digest + "  " + name + "\n";
    }
    return Sha256Hex(std::vector<uint8_t>(listing.begin(), listing.end()));
}

std::optional<std::vector<uint8_t>> ReadBackupBytes(const std::string& path) {
    FileRead read = ReadBoundedFile(PathFromUtf8(path), kNvBackupFileSize, Links::Refused);
    if (!read || read.bytes.size() != kNvBackupFileSize) {
        return std::nullopt;
    }
    return std::move(read.bytes);
}

// The modem's identity and the item counts from the backup file the run wrote or restored.
void TakeNvBackup(RunRecord& record, const std::string& path) {
    const std::optional<std::vector<uint8_t>> bytes = ReadBackupBytes(path);
    if (!bytes) {
        return;
    }
    auto records = std::make_unique<NvBackupRecords>();
    DecodeNvBackupRecords(bytes->data(), *records);
    int64_t read = 0, inactive = 0, missed = 0;
    for (const NvItemRecord& item : *records) {
        if (EndsNvRecords(item)) {
            break;
        }
        read += item.status == NV_DONE_S;
        inactive += item.status == NV_NOTACTIVE_S;
        missed += item.status == NV_RWOPFAILED_S;
    }
    const NvIdentity identity = IdentityOfRecords(*records);
    if (identity.imei) {
        record.imei = identity.imei;
    }
    if (identity.esn) {
        char esn[9];
        std::snprintf(esn, sizeof esn, "%x", static_cast<unsigned>(*identity.esn));
        record.esn = esn;
    }
    record.nvBackupFile = path;
    record.nvBackupSha256 = Sha256Hex(*bytes);
    record.nvRead = read;
    record.nvInactive = inactive;
    record.nvMissed = missed;
}

// Some file systems and runtimes keep modification times to the second or two (FAT, MinGW's
// stat): the run's start is taken that much earlier. A run writes its backup after at least a
// restart's wait, never within its first seconds, so no earlier backup is taken for its own.
constexpr auto kFileTimeGrain = std::chrono::seconds(2);

bool WroteSince(const std::string& path, std::filesystem::file_time_type since) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(PathFromUtf8(path), error);
    return !error && written >= since - kFileTimeGrain;
}

}  // namespace

RunRecords::RunRecords(RunRecordsSettings settings) : settings_(std::move(settings)) {
    writer_ = std::thread([this] { WriteTasks(); });
    if (settings_.server) {
        sender_ = std::thread([this] { SendRecords(); });
    }
}

RunRecords::~RunRecords() {
    {
        std::lock_guard lock(tasksMutex_);
        ending_ = true;
    }
    tasksChanged_.notify_all();
    writer_.join();
    if (sender_.joinable()) {
        {
            std::lock_guard lock(senderMutex_);
            senderEnding_ = true;
        }
        senderWake_.notify_all();
        sender_.join();
    }
}

void RunRecords::StationOpens() {
    Hand([this](RecordStore& store) {
        int cut = 0;
        std::string error;
        if (!store.MarkCut(IsoUtcNow(), cut, error)) {
            Notice("Unfinished runs could not be marked cut in " + settings_.databasePath + ": " +
                   error);
        }
        WakeSender();
    });
}

void RunRecords::RunBegins(LineContext& context, LineOperation operation) {
    OpenRun run{.record = {},
                .startTick = context.Bench().TheClock().TickCount(),
                .startFileTime = std::filesystem::file_time_type::clock::now(),
                .nvBackupPath = RecordText(context.Record().nvBackupFilePath),
                .imageFolder = {}};
    RunRecord& record = run.record;
    record.runId = NewRunId();
    record.station = settings_.station;
    record.line = context.Line() + 1;
    record.operation = OperationName(operation);
    record.startedAt = IsoUtcNow();
    record.result = kResultRunning;
    record.firmwareBefore = FirmwareOf(context);
    record.pacing = ProcessPacing().mode == PacingMode::Design ? "design" : "fast";
    record.programVersion = settings_.programVersion;
    context.Tally() = {};
    // Only these write an image set into the modem.
    if (operation == LineOperation::Upgrade || operation == LineOperation::Repair) {
        run.imageFolder = RecordText(context.Record().imageFolder);
    }
    {
        std::lock_guard lock(runsMutex_);
        runs_.at(static_cast<size_t>(context.Line())) = run;
    }
    Hand([this, run](RecordStore&) {
        RunRecord begun = run.record;
        TakeImageSet(begun, run.imageFolder);
        Save(begun);
    });
}

void RunRecords::RunEnds(LineContext& context, const RunEnding& ending) {
    std::optional<OpenRun> run;
    {
        std::lock_guard lock(runsMutex_);
        run.swap(runs_.at(static_cast<size_t>(context.Line())));
    }
    if (!run) {
        return;
    }
    RunRecord& record = run->record;
    record.endedAt = IsoUtcNow();
    record.durationS = (context.Bench().TheClock().TickCount() - run->startTick) / 1000.0;
    record.firmwareAfter = FirmwareOf(context);
    record.nvWrittenBack = context.Tally().writtenBack;
    record.nvKept = context.Tally().kept;
    const bool passed = !ending.outcome || OutcomePasses(*ending.outcome);
    // A stop request clears the busy flag: a run that fails after it was stopped, wherever the
    // job noticed.
    const bool stopped = !passed && (ending.outcome == Outcome::Stopped || !context.IsBusy());
    record.result = passed ? kResultPassed : stopped ? kResultStopped : kResultFailed;
    if (ending.outcome) {
        record.outcomeClass = static_cast<int64_t>(*ending.outcome);
    }
    if (!passed) {
        record.failureText = ending.text;
        record.failureTranslation = TranslationOf(ending.text, TextLanguage::English);
    }
    // These write the line's backup back even when they did not write it.
    const bool restores =
        record.operation == std::string("restore") || record.operation == std::string("repair");
    Hand([this, run = std::move(*run), restores](RecordStore&) {
        RunRecord ended = run.record;
        TakeImageSet(ended, run.imageFolder);
        if (restores || WroteSince(run.nvBackupPath, run.startFileTime)) {
            TakeNvBackup(ended, run.nvBackupPath);
        }
        Save(ended);
        WakeSender();
    });
}

// Hashed once per folder: the image set does not change while the program runs.
void RunRecords::TakeImageSet(RunRecord& record, const std::string& folder) {
    if (folder.empty()) {
        return;
    }
    auto [digest, added] = imageSetDigests_.try_emplace(folder);
    if (added) {
        digest->second = ImageSetDigest(folder);
    }
    record.imageSetSha256 = digest->second;
    record.imageSetGenerated = IsGeneratedFlashProgrammer(JoinPath(folder, "armprg.bin")) ? 1 : 0;
}

void RunRecords::RunReturns(LineContext& context) {
    RunEnds(context, {"the job ended without a final report", Outcome::Failed});
}

void RunRecords::Settle() {
    std::unique_lock lock(tasksMutex_);
    tasksChanged_.wait_for(lock, kSettleLimit, [this] { return tasks_.empty() && !writing_; });
}

void RunRecords::Hand(Task task) {
    {
        std::lock_guard lock(tasksMutex_);
        tasks_.push_back(std::move(task));
    }
    tasksChanged_.notify_all();
}

void RunRecords::WriteTasks() {
    std::unique_lock lock(tasksMutex_);
    for (;;) {
        tasksChanged_.wait(lock, [this] { return ending_ || !tasks_.empty(); });
        if (tasks_.empty()) {
            return;
        }
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        writing_ = true;
        lock.unlock();
        if (RecordStore* store = Store()) {
            task(*store);
        }
        lock.lock();
        writing_ = false;
        tasksChanged_.notify_all();
    }
}

RecordStore* RunRecords::Store() {
    if (store_) {
        return store_.get();
    }
    std::string error;
    CreateFolders(PathFromUtf8(settings_.databasePath).parent_path());
    store_ = RecordStore::Open(settings_.databasePath, RecordStore::Access::ReadWrite, error);
    if (!store_ && !storeNoticed_) {
        storeNoticed_ = true;
        Notice("Run records are not kept: " + error + ". The jobs go on without them.");
    }
    return store_.get();
}

void RunRecords::Save(const RunRecord& record) {
    std::string error;
    if (store_->Save(record, error)) {
        storeNoticed_ = false;
    } else if (!storeNoticed_) {
        storeNoticed_ = true;
        Notice("A run record could not be written to " + settings_.databasePath + ": " + error +
               ". The jobs go on without it.");
    }
}

void RunRecords::Notice(const std::string& text) {
    if (settings_.notice) {
        settings_.notice(text);
    }
}

void RunRecords::WakeSender() {
    if (!settings_.server) {
        return;
    }
    {
        std::lock_guard lock(senderMutex_);
        sendWanted_ = true;
    }
    senderWake_.notify_all();
}

// The sender's own connection, so that a slow server never holds up the writer. After a failure
// it tries again at the retry interval, in real time: the network is no part of a job's waits.
void RunRecords::SendRecords() {
    std::unique_ptr<RecordStore> store;
    bool failing = false;
    std::unique_lock lock(senderMutex_);
    for (;;) {
        const auto woken = [this] { return senderEnding_ || sendWanted_; };
        if (failing) {
            senderWake_.wait_for(lock, settings_.retryInterval, woken);
        } else {
            senderWake_.wait(lock, woken);
        }
        if (senderEnding_) {
            return;
        }
        sendWanted_ = false;
        lock.unlock();
        std::string error;
        if (!store) {
            store =
                RecordStore::Open(settings_.databasePath, RecordStore::Access::ReadWrite, error);
        }
        int sent = 0;
        const bool synced = store && SyncRecords(*store, *settings_.server, sent, error);
        if (!synced && !failing) {
            Notice(error + ". The records are kept on the station and sent when it answers.");
        } else if (synced && failing) {
            Notice("The records server " + settings_.server->Name() + " answers again; " +
                   std::to_string(sent) + " records sent.");
        }
        failing = !synced;
        lock.lock();
    }
}

}  // namespace varnholt
