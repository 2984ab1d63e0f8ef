// What a run's record costs: on the job's thread (the hand-over of its start and end to the
// records' writer), on the writer's thread (two writes of a full record into the station's
// database), and on the disk (bytes per record). The baseline is the job's own write of its NV
// backup file, flushed to the disk as every backup is, measured in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "nv/nv_backup_file.h"
#include "nv/nv_item_list.h"
#include "platform/memory_registry.h"
#include "platform/real_clock.h"
#include "platform/system_local_time.h"
#include "platform/utf8_path.h"
#include "records/run_records.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"
#include "worker/workbench.h"

namespace {

using namespace varnholt;
namespace fs = std::filesystem;

fs::path FreshFolder() {
    const fs::path folder =
        fs::temp_directory_path() / ("varnholt-bench-" + std::to_string(std::random_device()()));
    fs::create_directories(folder);
    return folder;
}

RunRecord FullRecord(int64_t n) {
    RunRecord record;
    record.runId = "5f0c1e2d3a4b5c6d7e8f90a1b2c3d4e5" + std::to_string(n);
    record.station = "station-01";
    record.line = 1 + n % 8;
    record.operation = "upgrade";
    record.startedAt = "2027-01-03T17:58:35Z";
    record.endedAt = "2027-01-03T18:00:00Z";
    record.durationS = 85.346;
    record.esn = "80a1b2c3";
    record.imei = "356938035643809";
    record.firmwareBefore = "M6246B-NORDVIK-1.0.0B06";
    record.firmwareAfter = "NORDVIKDASTEL_M6246_V1.0.0B10_20090302";
    record.imageSetSha256 = std::string(64, 'a');
    record.imageSetGenerated = 1;
    record.result = "failed";
    record.outcomeClass = 5;
    record.failureText = "Restore NV fail!";
    record.nvBackupFile = "/home/operator/.local/share/varnholt/Channel1.nvm";
    record.nvBackupSha256 = std::string(64, 'b');
    record.nvRead = 710;
    record.nvInactive = 5;
    record.nvMissed = 0;
    record.nvWrittenBack = 705;
    record.nvKept = 0;
    record.pacing = "fast";
    record.programVersion = "1.0.0";
    return record;
}

void BM_JobHandsOverItsRecord(benchmark::State& state) {
    const fs::path folder = FreshFolder();
    RealClock clock;
    MemoryRegistry registry;
    sim::ModemBus bus(clock, registry);
    sim::InProcessSerialFactory ports(bus);
    Workbench bench(clock, registry, ports, *ServiceCode::Parse("000000"));
    RunRecords records({.databasePath = Utf8FromPath(folder / "records.sqlite"),
                        .station = "station-01",
                        .programVersion = "1.0.0",
                        .notice = nullptr,
                        .server = nullptr});
    LineContext& line = bench.Line(0);
    line.SetBusy(true);
    for (auto _ : state) {
        records.RunBegins(line, LineOperation::Upgrade);
        records.RunEnds(line, {"Restore NV fail!", Outcome::Failed});
        state.PauseTiming();
        records.Settle();  // the writer's work is measured below, not here
        state.ResumeTiming();
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_JobHandsOverItsRecord)->Unit(benchmark::kMicrosecond);

void BM_WriterSavesARecordTwice(benchmark::State& state) {
    const fs::path folder = FreshFolder();
    const std::string path = Utf8FromPath(folder / "records.sqlite");
    std::string error;
    auto store = RecordStore::Open(path, RecordStore::Access::ReadWrite, error);
    int64_t n = 0;
    for (auto _ : state) {
        RunRecord record = FullRecord(n++);
        store->Save(record, error);  // begun
        store->Save(record, error);  // completed
    }
    store.reset();  // the last connection checkpoints the WAL into the database
    const auto bytes = static_cast<double>(fs::file_size(path));
    state.counters["bytes_per_record"] = bytes / static_cast<double>(n);
    fs::remove_all(folder);
}
BENCHMARK(BM_WriterSavesARecordTwice)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_BaselineJobWritesItsNvBackup(benchmark::State& state) {
    const fs::path folder = FreshFolder();
    SystemLocalTime localTime;
    NvBackupFileStore store(localTime);
    const auto records = NewNvBackupRecords();
    const std::string path = Utf8FromPath(folder / "Channel1.nvm");
    for (auto _ : state) {
        store.Write(path, *records);
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_BaselineJobWritesItsNvBackup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
