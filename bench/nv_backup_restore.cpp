// A full NV backup and restore against a healthy simulated modem in virtual time, against the
// floor that the link's reply polling sets: a reply is taken once it has been seen and did not
// grow for one poll interval, so every exchange costs at least two intervals (30 ms for NV reads
// and writes, 10 ms otherwise), on top of the fixed waits between steps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "link/phone_link.h"
#include "nv/nv_backup.h"
#include "nv/nv_restore.h"
#include "platform/memory_registry.h"
#include "platform/virtual_clock.h"
#include "sim/in_process_serial.h"
#include "sim/modem_bus.h"

namespace {

using namespace varnholt;

constexpr uint32_t kNvPollMs = 30;
constexpr uint32_t kPollMs = 10;

// Passes sleeps on and adds up those that are not reply polls: the fixed waits.
class WaitCountingClock : public Clock {
  public:
    explicit WaitCountingClock(Clock& inner) : inner_(inner) {}
    void Sleep(uint32_t ms) override {
        if (ms != kNvPollMs && ms != kPollMs) {
            fixedWaitsMs += ms;
        }
        inner_.Sleep(ms);
    }
    uint32_t TickCount() override { return inner_.TickCount(); }

    uint64_t fixedWaitsMs = 0;

  private:
    Clock& inner_;
};

class SilentReporter : public LineReporter {
  public:
    void LogLine(int, const std::string&, bool) override {}
    void FinishLine(int, const std::string&, Outcome) override {}
    void ShowStatusText(int, const std::string&) override {}
    void ShowProgress(int, int) override {}
    void SetLineState(int, LineState) override {}
    void ShowDiagPort(int) override {}
    void ShowPhoneText(int) override {}
    void EndLineRun(int, Outcome, bool) override {}
};

class OkBoxes : public MessageBoxes {
  public:
    BoxAnswer Show(const std::string&, const std::string&, BoxIcon, BoxButtons) override {
        return BoxAnswer::Ok;
    }
};

class SteadyTime : public LocalTimeSource {
  public:
    LocalTime Now() override { return {2008, 9, 27, 14, 5, 3}; }
    LocalTime At(std::chrono::system_clock::time_point) override { return Now(); }
};

uint64_t PollingFloorMs(const sim::ModemReport& report) {
    uint64_t nv = 0;
    for (const sim::RequestKind kind : {sim::RequestKind::NvRead, sim::RequestKind::NvWrite}) {
        if (const auto count = report.requestCounts.find(kind);
            count != report.requestCounts.end()) {
            nv += count->second;
        }
    }
    return 2 * (nv * kNvPollMs + (report.requestTotal - nv) * kPollMs);
}

void BackupAndRestore(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "varnholt-bench-nv";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Channel1.nvm").string();
    double virtualMs = 0;
    double floorMs = 0;
    double fixedWaitsMs = 0;
    for (auto _ : state) {
        VirtualClock virtualClock;
        WaitCountingClock clock(virtualClock);
        MemoryRegistry registry;
        sim::ModemBus bus(virtualClock, registry);
        const sim::ModemBus::Modem modem = bus.AddModem({});
        sim::InProcessSerialFactory devices(bus);
        PhoneLink link(devices.Create(), clock);
        link.SetPacing({state.range(0) == 0 ? PacingMode::Design : PacingMode::Fast,
                        Pacing::kDefaultQuietGapMs});
        link.Port().Open(5, 115200, 8, 1);
        LineRecord record{};
        SilentReporter reporter;
        OkBoxes boxes;
        SteadyTime time;
        NvBackupFileStore files(time);
        NvLine nv{0, link, record, reporter, clock, boxes, files};

        std::string failure;
        if (!BackupNvItems(nv, path, failure) ||
            !RestoreNvItems(nv, path, NvRestoreMode::RfAndImei)) {
            state.SkipWithError("backup or restore failed");
        }
        virtualMs = static_cast<double>(virtualClock.Now());
        fixedWaitsMs = static_cast<double>(clock.fixedWaitsMs);
        floorMs = static_cast<double>(PollingFloorMs(modem.Report())) + fixedWaitsMs;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    std::filesystem::remove_all(folder);
    state.counters["virtual_s"] = virtualMs / 1000;
    if (state.range(0) == 0) {
        state.counters["floor_s"] = floorMs / 1000;
        state.counters["fixed_waits_s"] = fixedWaitsMs / 1000;
        state.counters["over_floor"] = virtualMs / floorMs;
    }
}

// Argument 0: the design's pacing, against the floor its polls set; 1: the fast pacing, whose
// waits for replies cannot be told from fixed waits by their length, so only its time counts.
BENCHMARK(BackupAndRestore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
