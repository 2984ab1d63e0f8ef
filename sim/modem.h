#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/fault.h"
#include "sim/firmware_identity.h"
#include "sim/image_set_files.h"
#include "sim/modem_config.h"
#include "sim/modem_memory.h"
#include "sim/modem_port.h"
#include "sim/nv_store.h"
#include "sim/request_kind.h"
#include "sim/written_ranges.h"

namespace varnholt::sim {

enum class ModemPhase {
    Normal,      // the modem software runs: DIAG and AT ports
    Downloader,  // the boot loader speaks DLOAD on the DIAG port; no AT port
    Programmer,  // the flash programmer speaks the streaming protocol
    Gone,        // restarting: no ports
};

struct SeenRequest {
    uint64_t time;
    PortRole port;
    RequestKind kind;
    uint32_t argument;  // NV item, mode, value byte, address or image type, by kind
    std::string text;   // AT commands
};

struct ModemReport {
    ModemPhase phase;
    FirmwareIdentity firmware;
    int diagPort;
    int atPort;
    bool diagPresent;
    bool atPresent;
    uint32_t restarts;
    bool offline;
    uint8_t downMode;
    uint8_t autorun;
    int kdiagMode;
    std::map<std::string, FlashedImage> flashed;  // by image set file name
    NvStore nvBefore;
    NvStore nvNow;
    // The last requests, oldest first: a simulator that runs for days keeps a bounded log.
    std::deque<SeenRequest> requests;
    uint64_t requestTotal;                          // every request since the modem started
    std::map<RequestKind, uint64_t> requestCounts;  // the same by kind
};

// How many of its last requests a modem keeps: those of about two whole upgrades.
constexpr size_t kKeptRequests = 5000;

// One simulated modem: its state machine and its two ports. Not thread-safe: the bus that owns
// it serialises every call. Times are milliseconds on the bus's 64-bit time line.
class SimulatedModem {
  public:
    // Hands out COM numbers never used before, for renumbering after a restart.
    using PortAllocator = std::function<int()>;

    SimulatedModem(ModemConfig config, PortAllocator allocator, uint64_t now);

    // Carries out what is due by now: ports vanishing after a reset, coming back after a restart.
    void Advance(uint64_t now);
    // The time of the next event after now that Advance or a reply's arrival brings; nothing when
    // none is pending.
    std::optional<uint64_t> NextEvent(uint64_t now) const;
    // Bytes the host wrote to a port.
    void Receive(PortRole role, std::span<const uint8_t> bytes, uint64_t now);

    ModemPort& Port(PortRole role) { return role == PortRole::Diag ? diag_ : at_; }
    const ModemConfig& Config() const { return config_; }
    // Which socket of the bus it is plugged into: 0 at first, the next one after each re-plug.
    uint32_t Socket() const { return socket_; }
    void AddFault(const Fault& fault) { faults_.Add(fault); }
    ModemReport Report() const;

  private:
    struct Reply {
        enum class Framing { Diag, Hdlc, Text };
        Framing framing;
        std::vector<uint8_t> bytes;
    };
    // The faults that hit the request being handled.
    struct Exchange {
        std::vector<Fault> faults;
        bool Has(FaultAction action) const;
        std::optional<uint32_t> Value(FaultAction action) const;
    };
    struct Classified {
        Classified(RequestKind k, uint32_t a = 0, std::optional<uint16_t> i = std::nullopt)
            : kind(k), argument(a), item(i) {}
        RequestKind kind;
        uint32_t argument;
        std::optional<uint16_t> item;
    };

    // Input framing.
    void ReceiveDiagPort(std::span<const uint8_t> bytes);
    void ReceiveDiagPortText();
    void HandleDiagPortText(const std::string& line);
    void HandleFrame(std::span<const uint8_t> stuffed);
    void HandleAtLine(std::string line);
    Exchange Begin(PortRole port, const Classified& request, std::string text = {});

    // Command sets (one file each).
    static Classified ClassifyDiag(std::span<const uint8_t> payload);
    std::optional<Reply> HandleDiag(const std::vector<uint8_t>& payload, const Exchange& exchange);
    static Classified ClassifySubsystem(std::span<const uint8_t> payload);
    std::optional<Reply> HandleSubsystem(const std::vector<uint8_t>& payload,
                                         const Exchange& exchange);
    std::optional<Reply> HandleAt(const std::string& line, const std::string& command,
                                  const Exchange& exchange);
    static Classified ClassifyDload(std::span<const uint8_t> payload);
    std::optional<Reply> HandleDload(const std::vector<uint8_t>& payload);
    static Classified ClassifyStream(std::span<const uint8_t> payload);
    std::optional<Reply> HandleStream(const std::vector<uint8_t>& payload);
    std::optional<Reply> StreamHello(const std::vector<uint8_t>& payload);
    std::optional<Reply> StreamOpen(const std::vector<uint8_t>& payload);
    std::optional<Reply> StreamWrite(const std::vector<uint8_t>& payload);
    std::optional<Reply> StreamClose();

    // Output.
    void Emit(PortRole role, std::optional<Reply> reply, const Exchange& exchange);
    static Reply DiagReply(std::vector<uint8_t> bytes) {
        return {Reply::Framing::Diag, std::move(bytes)};
    }
    static Reply HdlcReply(std::vector<uint8_t> bytes) {
        return {Reply::Framing::Hdlc, std::move(bytes)};
    }
    static Reply DiagError(uint8_t code, const std::vector<uint8_t>& request);
    static Reply Nak(uint16_t reason);
    static Reply StreamError(uint32_t code);

    // Life cycle.
    void ScheduleRestart();
    void GoAway();
    void ComeBack();
    void EnterDownloader();
    void EnterProgrammer();
    void SetPresent(PortRole role, bool present);
    void RecordFlashed(const std::string& file, std::vector<uint8_t> bytes, bool closed,
                       size_t unwritten = 0);
    // Records the open image as it stands, given up before its close.
    void RecordUnclosed();
    bool Booting() const { return now_ < readyAt_; }
    // Takes the firmware identity from the modem software image in the flash once that was
    // closed; keeps the one it had otherwise.
    void BootFromFlash();
    // Hands the memory to the keeper, when the modem has one.
    void KeepMemory() const;

    ModemConfig config_;
    PortAllocator allocator_;
    ImageSetFiles imageSet_;
    FaultPlan faults_;
    uint64_t now_;
    ModemPhase phase_ = ModemPhase::Normal;
    ModemPort diag_;
    ModemPort at_;
    std::deque<SeenRequest> requests_;
    uint64_t requestTotal_ = 0;
    std::map<RequestKind, uint64_t> requestCounts_;

    ModemMemory memory_;

    // Normal operation.
    bool offline_ = false;
    bool serviceCodeEntered_ = false;
    uint32_t readyPolls_ = 0;
    bool echo_;
    bool diagPortSpeaksDiag_;

    // Boot loader and flash programmer.
    uint64_t readyAt_ = 0;
    std::map<uint32_t, std::vector<uint8_t>> ram_;  // DLOAD writes by address
    bool helloDone_ = false;
    bool securityMode_ = false;
    bool partitionDone_ = false;

    // Restarts.
    std::optional<uint64_t> goneAt_;
    std::optional<uint64_t> backAt_;
    std::optional<std::pair<int, int>> comeBackPorts_;
    bool replugged_ = false;
    uint32_t socket_ = 0;
};

}  // namespace varnholt::sim
