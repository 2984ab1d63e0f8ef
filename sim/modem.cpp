/*
 * Plays one modem as a state machine on the caller's clock. Receive first lets Advance run any
 * restart that has fallen due, then cuts the host's bytes into AT lines or DIAG frames. A
 * recognised request goes through Begin, which logs it and collects the faults it sets off, then
 * to the handler for the current phase, and its answer through Emit, which frames it and queues it
 * on the port by due time. NextEvent tells the caller when to look again. Identity, flash and NV
 * items live in memory_, which outlasts restarts and goes to the keepMemory callback.
 */
#include "sim/modem.h"

#include <algorithm>
#include <cctype>

#include "sim/byte_order.h"
#include "sim/hdlc.h"

namespace varnholt::sim {

namespace {

// A reset's reply goes out before the USB device drops off the bus.
constexpr uint64_t kGoneAfterResetMs = 100;
// A split reply's second half follows after more than one poll interval of the host.
constexpr uint32_t kDefaultSplitGapMs = 60;
// Gap between the single bytes of a trickled reply when the fault gives 0: the last byte of a
// 10-byte reply comes 45 ms after the first.
constexpr uint32_t kDefaultTrickleGapMs = 5;
// Input without any frame end is dropped beyond this, as a driver's buffer would overflow.
constexpr size_t kMaxPendingInput = 8192;

// Needs both letters, so a lone "A" at the end of the input is left waiting for more.
bool StartsWithAt(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && std::toupper(bytes[0]) == 'A' && std::toupper(bytes[1]) == 'T';
}

// Hands every line ended by a carriage return to the handler and keeps the unfinished rest.
template <typename Handler>
void TakeLines(std::vector<uint8_t>& input, Handler handle) {
    for (auto end = std::find(input.begin(), input.end(), '\r'); end != input.end();
         end = std::find(input.begin(), input.end(), '\r')) {
        std::string line(input.begin(), end);
        // The line leaves the buffer before its handler runs, and the search then starts again
        // from the front, because erase invalidates the iterators and the handler may change the
        // modem's state.
        input.erase(input.begin(), end + 1);
        handle(std::move(line));
    }
    // Only the unfinished rest is measured, after the complete lines were handled; 8192 bytes are
    // kept, one more drops them all.
    if (input.size() > kMaxPendingInput) {
        input.clear();
    }
}

// Commands are taken regardless of case.
std::string Upper(std::string text) {
    // The parameter is unsigned char because toupper is undefined for negative values, which a
    // plain char above 0x7F can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

bool SimulatedModem::Exchange::Has(FaultAction action) const {
    return std::any_of(faults.begin(), faults.end(),
                       [&](const Fault& fault) { return fault.action == action; });
}

// The first matching fault decides. Nothing means no such fault, which differs from a fault with
// value 0: Emit turns a 0 into the default gap for Split and Trickle.
std::optional<uint32_t> SimulatedModem::Exchange::Value(FaultAction action) const {
    for (const Fault& fault : faults) {
        if (fault.action == action) {
            return fault.value;
        }
    }
    return std::nullopt;
}

// Starts from kept memory when there is some, otherwise factory-fresh from the config. Members are
// initialised in the order of their declaration, so config_ has to be declared before imageSet_,
// echo_ and diagPortSpeaksDiag_, which read it.
SimulatedModem::SimulatedModem(ModemConfig config, PortAllocator allocator, uint64_t now)
    : config_(std::move(config)),
      allocator_(std::move(allocator)),
      imageSet_(config_.imageResources ? ImageSetFiles(*config_.imageResources)
                                       : ImageSetFiles(config_.imageSet)),
      now_(now),
      echo_(config_.echo),
      diagPortSpeaksDiag_(!config_.diagPortStartsInAt) {
    if (config_.memory) {
        memory_ = std::move(*config_.memory);
        config_.memory.reset();
        // A kept modem keeps its identity: the ESN and IMEI in the config are overwritten, not
        // applied to it.
        config_.esn = memory_.esn;
        config_.imei = memory_.imei;
        // The image set may have changed since the flash was written.
        for (auto& [file, image] : memory_.flashed) {
            image.matchesFile = imageSet_.Matches(file, memory_.flashedBytes[file]);
        }
        // The power went while an image was open: the flash holds what reached it.
        RecordUnclosed();
        // Comes after RecordUnclosed, so that modem software cut off half-way is already marked as
        // not closed and BootFromFlash leaves the last identity in place.
        if (config_.startIn == StartIn::Firmware) {
            BootFromFlash();
        }
    } else {
        memory_.esn = config_.esn;
        memory_.imei = config_.imei;
        memory_.firmware = {config_.factoryVersion, config_.factoryBuildId};
        memory_.nv = config_.nv ? *config_.nv : DefaultNvStore(config_.imei, config_.esn);
        // The snapshot is taken only for a factory-fresh modem; a kept one carries its first
        // snapshot along, so the report still compares against the NV items from before the cut.
        memory_.nvBefore = memory_.nv;
        memory_.kdiagMode = config_.kdiagMode;
    }
    // A modem started as a cut-off upgrade leaves it has no firmware to boot.
    memory_.flashUnfinished = memory_.flashUnfinished || config_.startIn != StartIn::Firmware;
    for (const Fault& fault : config_.faults) {
        faults_.Add(fault);
    }
    diag_.number = config_.diagPort;
    at_.number = config_.atPort;
    // In firmware the DIAG port shows only in KDIAG mode 6; the boot loader and the flash
    // programmer always have it. The AT port exists only while firmware runs.
    SetPresent(PortRole::Diag, memory_.kdiagMode == 6 || config_.startIn != StartIn::Firmware);
    SetPresent(PortRole::At, config_.startIn == StartIn::Firmware);
    if (config_.startIn == StartIn::Download) {
        phase_ = ModemPhase::Downloader;
    } else if (config_.startIn == StartIn::Programmer) {
        phase_ = ModemPhase::Programmer;
    }
    // Stored at once, so that a modem stopped before its first request is already kept.
    KeepMemory();
}

void SimulatedModem::KeepMemory() const {
    if (config_.keepMemory) {
        config_.keepMemory(memory_);
    }
}

// Does nothing when the state is unchanged, so a port that is already there does not get a new
// epoch or arrival.
void SimulatedModem::SetPresent(PortRole role, bool present) {
    ModemPort& port = Port(role);
    if (port.present == present) {
        return;
    }
    if (present) {
        port.present = true;
        ++port.epoch;
        // Doubling the time leaves room for an order within one millisecond: at 500 the DIAG port
        // gets 1000 and the AT port 1001, both before anything at 501, which starts at 1002.
        port.arrival = now_ * 2 + (role == PortRole::At ? 1 : 0);
    } else {
        port.Vanish();
    }
}

// One call can run a whole restart. With the ports due to go at 1000 and a restart time of 2000
// ms, a call at 5000 runs GoAway at 1000, which sets the return to 3000, and then ComeBack at
// 3000. The max calls keep now_ from going back.
void SimulatedModem::Advance(uint64_t now) {
    // Each event happens at its own time, which later events are counted from.
    bool changed = false;
    for (;; changed = true) {
        if (goneAt_ && *goneAt_ <= now) {
            now_ = std::max(now_, *goneAt_);
            goneAt_.reset();
            GoAway();
        } else if (backAt_ && *backAt_ <= now) {
            now_ = std::max(now_, *backAt_);
            backAt_.reset();
            ComeBack();
        } else {
            break;
        }
    }
    now_ = std::max(now_, now);
    // Only a departure or a return changes what is kept here, so mere passing of time stores
    // nothing.
    if (changed) {
        KeepMemory();
    }
}

std::optional<uint64_t> SimulatedModem::NextEvent(uint64_t now) const {
    std::optional<uint64_t> next;
    // Keeps the earliest time strictly after now.
    auto consider = [&](std::optional<uint64_t> at) {
        if (at && *at > now && (!next || *at < *next)) {
            next = at;
        }
    };
    // Restart times that are already due are passed over here, so Advance has to be called with
    // the same time first. When nothing is returned, only new input can make something happen.
    consider(goneAt_);
    consider(backAt_);
    for (const ModemPort* port : {&diag_, &at_}) {
        // A reply whose time passed while the host's last bytes were handled, not read out yet, is
        // due at once: a transport that took the next reply's time, or none, would hold it back.
        if (const std::optional<uint64_t> first = port->NextArrival();
            first && *first <= now && port->opened) {
            // Set directly because consider accepts only later times; no later time can replace it
            // afterwards.
            next = now;
        } else if (auto arrival = port->output.upper_bound(now); arrival != port->output.end()) {
            consider(arrival->first);
        }
    }
    return next;
}

// Time moves on before the bytes are looked at, so they meet the modem as it is on their arrival;
// bytes for a port that is away are lost.
void SimulatedModem::Receive(PortRole role, std::span<const uint8_t> bytes, uint64_t now) {
    Advance(now);
    if (!Port(role).present) {
        return;
    }
    if (role == PortRole::At) {
        at_.input.insert(at_.input.end(), bytes.begin(), bytes.end());
        TakeLines(at_.input, [this](std::string line) { HandleAtLine(std::move(line)); });
    } else {
        ReceiveDiagPort(bytes);
    }
    // Done after any input on a present port, because the handlers do not tell whether they
    // changed the memory.
    KeepMemory();
}

// The DIAG port carries frames ended by a flag and, in normal operation, the text command
// "AT$QCDMG" ended by a carriage return.
void SimulatedModem::ReceiveDiagPort(std::span<const uint8_t> bytes) {
    auto& input = diag_.input;
    // Bytes that come while the modem is still starting are dropped, not queued, so the host has
    // to send them again.
    if (Booting()) {
        return;
    }
    input.insert(input.end(), bytes.begin(), bytes.end());
    // The AT mode of this port counts only in normal operation; in the download phases it takes
    // frames whatever the flag says.
    if (phase_ == ModemPhase::Normal && !diagPortSpeaksDiag_) {
        ReceiveDiagPortText();
        return;
    }
    // Everything is searched anew in each round because a handled request may clear the input or
    // take the port away, which also ends the loop.
    while (!input.empty() && diag_.present) {
        auto flag = std::find(input.begin(), input.end(), kFlag);
        // Looks for the carriage return only up to the next flag, so that a 0x0D byte in a later
        // frame does not end a text line.
        auto lineEnd = std::find(input.begin(), flag, '\r');
        if (StartsWithAt(input) && lineEnd != flag) {
            std::string line(input.begin(), lineEnd);
            input.erase(input.begin(), lineEnd + 1);
            HandleDiagPortText(line);
            continue;
        }
        if (flag == input.end()) {
            break;
        }
        std::vector<uint8_t> stuffed(input.begin(), flag);
        input.erase(input.begin(), flag + 1);
        // Two flags in a row, the end of one frame and the start of the next, enclose nothing and
        // are skipped.
        if (!stuffed.empty()) {
            HandleFrame(stuffed);
        }
    }
    if (input.size() > kMaxPendingInput) {
        input.clear();
    }
}

// A DIAG port that speaks AT takes command lines, each from its "AT" on as a modem's command
// parser does, so that DIAG frames sent before are no part of it; frames get no answer.
void SimulatedModem::ReceiveDiagPortText() {
    TakeLines(diag_.input, [this](std::string line) {
        // The upper-case copy serves only the search; the line is passed on as typed, since the
        // answer echoes it.
        const size_t start = Upper(line).find("AT");
        if (start != std::string::npos) {
            HandleDiagPortText(line.substr(start));
        }
    });
}

// "AT$QCDMG" switches the port to DIAG until the modem restarts; a port that already speaks DIAG
// acknowledges it and ignores other text, one that speaks AT refuses other commands.
void SimulatedModem::HandleDiagPortText(const std::string& line) {
    if (phase_ != ModemPhase::Normal) {
        return;
    }
    const bool switchToDiag = Upper(line) == "AT$QCDMG";
    if (!switchToDiag && diagPortSpeaksDiag_) {
        return;
    }
    Exchange exchange =
        Begin(PortRole::Diag, {switchToDiag ? RequestKind::QcDmg : RequestKind::AtOther}, line);
    if (exchange.Has(FaultAction::Silence)) {
        return;
    }
    const bool ok = switchToDiag && !exchange.Has(FaultAction::AtError);
    const std::string answer = line + "\r" + (ok ? "\r\nOK\r\n" : "\r\nERROR\r\n");
    Emit(PortRole::Diag, Reply{Reply::Framing::Text, {answer.begin(), answer.end()}}, exchange);
    // Switches even when a fault drops the answer. With an AtError fault a port in AT mode stays
    // there, and one that already speaks DIAG stays in DIAG.
    diagPortSpeaksDiag_ = diagPortSpeaksDiag_ || ok;
}

// Each phase follows the same pattern: classify, Begin, faults, handler. Silence and the forced
// error replies return before the handler, so the request has no effect on the modem; a DropReply
// fault acts only in Emit, after the handler has done its work.
void SimulatedModem::HandleFrame(std::span<const uint8_t> stuffed) {
    auto payload = DecodeFrame(stuffed);
    if (!payload || payload->empty()) {
        // A damaged frame: the boot loader says so, DIAG and the flash programmer drop it.
        if (phase_ == ModemPhase::Downloader) {
            // The empty exchange carries no faults, and Begin was not called, so a damaged frame
            // is neither logged nor counted.
            Emit(PortRole::Diag, Nak(1), {});
        }
        return;
    }
    switch (phase_) {
        case ModemPhase::Normal: {
            Exchange exchange = Begin(PortRole::Diag, ClassifyDiag(*payload));
            if (exchange.Has(FaultAction::Silence)) {
                return;
            }
            if (auto code = exchange.Value(FaultAction::DiagError)) {
                Emit(PortRole::Diag, DiagError(static_cast<uint8_t>(*code), *payload), exchange);
                return;
            }
            // The handler runs before Emit, so Emit sees the port as the handler left it and sends
            // nothing if it is gone by then.
            Emit(PortRole::Diag, HandleDiag(*payload, exchange), exchange);
            return;
        }
        case ModemPhase::Downloader: {
            Exchange exchange = Begin(PortRole::Diag, ClassifyDload(*payload));
            if (exchange.Has(FaultAction::Silence)) {
                return;
            }
            if (auto reason = exchange.Value(FaultAction::Nak)) {
                Emit(PortRole::Diag, Nak(static_cast<uint16_t>(*reason)), exchange);
                return;
            }
            Emit(PortRole::Diag, HandleDload(*payload), exchange);
            return;
        }
        case ModemPhase::Programmer: {
            Exchange exchange = Begin(PortRole::Diag, ClassifyStream(*payload));
            if (exchange.Has(FaultAction::Silence)) {
                return;
            }
            if (auto code = exchange.Value(FaultAction::StreamError)) {
                Emit(PortRole::Diag, StreamError(*code), exchange);
                return;
            }
            Emit(PortRole::Diag, HandleStream(*payload), exchange);
            return;
        }
        case ModemPhase::Gone:
            return;
    }
}

void SimulatedModem::HandleAtLine(std::string line) {
    // A line feed left over from a host that ends its lines with CR LF starts the next line.
    line.erase(0, line.find_first_not_of("\n "));
    // A line of nothing but line feeds and spaces was erased whole above and gets no answer.
    if (line.empty()) {
        return;
    }
    // The kind found below serves the log and the faults; HandleAt gets both spellings of the line
    // and works out the answer itself.
    const std::string upper = Upper(line);
    RequestKind kind = RequestKind::AtOther;
    if (upper == "AT+GMR") {
        kind = RequestKind::AtGmr;
    } else if (upper == "AT+KDIAG?") {
        kind = RequestKind::AtKdiagQuery;
    } else if (upper.starts_with("AT+KDIAG=")) {
        kind = RequestKind::AtKdiagSet;
    } else if (upper.starts_with("AT+KCDRUN=")) {
        kind = RequestKind::AtKcdrun;
    }
    Exchange exchange = Begin(PortRole::At, {kind}, line);
    if (exchange.Has(FaultAction::Silence)) {
        return;
    }
    Emit(PortRole::At, HandleAt(line, upper, exchange), exchange);
}

// To be called once per request, since each call counts towards the faults that fire on a certain
// occurrence. The log keeps only the latest kKeptRequests entries, while the total and the counts
// per kind go on growing.
SimulatedModem::Exchange SimulatedModem::Begin(PortRole port, const Classified& request,
                                               std::string text) {
    requests_.push_back({now_, port, request.kind, request.argument, std::move(text)});
    if (requests_.size() > kKeptRequests) {
        requests_.pop_front();
    }
    ++requestTotal_;
    ++requestCounts_[request.kind];
    return Exchange{faults_.Hit(request.kind, request.item)};
}

void SimulatedModem::Emit(PortRole role, std::optional<Reply> reply, const Exchange& exchange) {
    ModemPort& port = Port(role);
    if (!reply || exchange.Has(FaultAction::DropReply) || !port.present) {
        return;
    }
    std::vector<uint8_t> bytes;
    if (reply->framing == Reply::Framing::Text) {
        bytes = std::move(reply->bytes);
    } else {
        const bool openingFlag = reply->framing == Reply::Framing::Hdlc;
        uint16_t fcs = Fcs16(reply->bytes);
        if (exchange.Has(FaultAction::CorruptCrc)) {
            // Flips one bit in each FCS byte, so the result is never the right one: 0x1234 becomes
            // 0x1335. It happens before stuffing, so the frame itself stays well formed.
            fcs ^= 0x0101;
        }
        bytes = EncodeFrameWithFcs(reply->bytes, fcs, openingFlag);
        if (exchange.Has(FaultAction::NoOpeningFlag) && openingFlag) {
            bytes.erase(bytes.begin());
        }
        if (exchange.Has(FaultAction::NoClosingFlag)) {
            bytes.pop_back();
        }
    }
    // Held bytes have no due time of their own; they leave in front of the next reply sent on this
    // port.
    if (exchange.Has(FaultAction::MergeWithNext)) {
        port.held.insert(port.held.end(), bytes.begin(), bytes.end());
        return;
    }
    bytes.insert(bytes.begin(), port.held.begin(), port.held.end());
    port.held.clear();

    const uint64_t due =
        now_ + config_.replyLatencyMs + exchange.Value(FaultAction::Delay).value_or(0);
    // Trickle returns early and so wins over Twice and Split. Twice queues an extra whole copy and
    // goes on, so it can be combined with Split.
    if (auto gap = exchange.Value(FaultAction::Trickle)) {
        const uint32_t step = *gap ? *gap : kDefaultTrickleGapMs;
        for (size_t i = 0; i < bytes.size(); ++i) {
            port.output.emplace(due + i * step, std::vector<uint8_t>{bytes[i]});
        }
        return;
    }
    if (auto gap = exchange.Value(FaultAction::Twice)) {
        port.output.emplace(due + *gap, bytes);
    }
    // A 7-byte reply goes out as 3 bytes and then 4; a single byte cannot be split and goes out
    // whole.
    if (auto gap = exchange.Value(FaultAction::Split); gap && bytes.size() > 1) {
        const auto half = bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2);
        port.output.emplace(due, std::vector<uint8_t>(bytes.begin(), half));
        port.output.emplace(due + (*gap ? *gap : kDefaultSplitGapMs),
                            std::vector<uint8_t>(half, bytes.end()));
        return;
    }
    port.output.emplace(due, std::move(bytes));
}

// The refused request follows the error code, so the host can tell which request failed.
SimulatedModem::Reply SimulatedModem::DiagError(uint8_t code, const std::vector<uint8_t>& request) {
    std::vector<uint8_t> bytes{code};
    bytes.insert(bytes.end(), request.begin(), request.end());
    return DiagReply(std::move(bytes));
}

// The reason is big-endian: reason 1 gives 03 00 01.
SimulatedModem::Reply SimulatedModem::Nak(uint16_t reason) {
    std::vector<uint8_t> bytes{0x03};
    PutBe(bytes, reason, 2);
    return HdlcReply(std::move(bytes));
}

// The code is little-endian, unlike a Nak's reason: code 5 gives 0D 05 00 00 00.
SimulatedModem::Reply SimulatedModem::StreamError(uint32_t code) {
    std::vector<uint8_t> bytes{0x0D};
    PutLe(bytes, code, 4);
    return HdlcReply(std::move(bytes));
}

// With a latency of 2 ms, a request at 1000 is answered at 1002 and the ports go at 1102. A Delay
// fault's extra time is not included.
void SimulatedModem::ScheduleRestart() {
    goneAt_ = now_ + config_.replyLatencyMs + kGoneAfterResetMs;
}

// A restart passes through Begin like a request, which is how faults on it are found. With
// NeverReturn no return time is set, and the modem stays gone.
void SimulatedModem::GoAway() {
    ++memory_.restarts;
    Exchange exchange = Begin(PortRole::Diag, {RequestKind::Restart, memory_.restarts});
    phase_ = ModemPhase::Gone;
    SetPresent(PortRole::Diag, false);
    SetPresent(PortRole::At, false);
    // Cleared first, so that the port numbers of an earlier Renumber fault do not apply to this
    // restart too.
    comeBackPorts_.reset();
    for (const Fault& fault : exchange.faults) {
        if (fault.action == FaultAction::Renumber) {
            comeBackPorts_ = {static_cast<int>(fault.value), static_cast<int>(fault.value2)};
        }
    }
    replugged_ = exchange.Has(FaultAction::Replug);
    if (!exchange.Has(FaultAction::NeverReturn)) {
        backAt_ = now_ + config_.restartMs;
    }
}

// Resets what a real restart would lose, such as RAM, the service code and the download state,
// while memory_ keeps identity, flash and NV items.
void SimulatedModem::ComeBack() {
    phase_ = ModemPhase::Normal;
    BootFromFlash();
    offline_ = false;
    serviceCodeEntered_ = false;
    readyPolls_ = 0;
    echo_ = config_.echo;
    diagPortSpeaksDiag_ = !config_.diagPortStartsInAt;
    readyAt_ = 0;
    ram_.clear();
    helloDone_ = securityMode_ = partitionDone_ = false;
    memory_.open.reset();
    if (replugged_) {
        ++socket_;
    }
    // Numbers given by a Renumber fault win over the allocator, even after a replug.
    if (comeBackPorts_) {
        diag_.number = comeBackPorts_->first;
        at_.number = comeBackPorts_->second;
    } else if (config_.renumberOnRestart || replugged_) {
        diag_.number = allocator_();
        at_.number = allocator_();
    }
    // The ports appear only after their numbers are set, and with the time of the return as their
    // arrival.
    SetPresent(PortRole::Diag, memory_.kdiagMode == 6);
    SetPresent(PortRole::At, true);
}

// Takes the identity from the flashed modem software only if that image was closed and holds a
// version block; otherwise the modem goes on reporting the identity it had.
void SimulatedModem::BootFromFlash() {
    if (auto amss = memory_.flashedBytes.find(std::string(image_file::kModemSoftware));
        amss != memory_.flashedBytes.end() && memory_.flashed[amss->first].closed) {
        if (auto identity = FindFirmwareIdentity(amss->second)) {
            memory_.firmware = *identity;
        }
    }
}

// The DIAG port stays where it is and only changes its protocol, so input left from before is
// cleared rather than read as loader frames.
void SimulatedModem::EnterDownloader() {
    phase_ = ModemPhase::Downloader;
    readyAt_ = now_ + config_.downloaderStartMs;
    diag_.input.clear();
    SetPresent(PortRole::At, false);
}

void SimulatedModem::EnterProgrammer() {
    phase_ = ModemPhase::Programmer;
    readyAt_ = now_ + config_.programmerStartMs;
    diag_.input.clear();
}

void SimulatedModem::RecordFlashed(const std::string& file, std::vector<uint8_t> bytes, bool closed,
                                   size_t unwritten) {
    // The size and the comparison are taken before the bytes are moved away below. A second record
    // of the same file replaces the first, but flashRecords counts both.
    FlashedImage image{file, bytes.size(), closed, unwritten, imageSet_.Matches(file, bytes)};
    memory_.flashed[file] = image;
    memory_.flashedBytes[file] = std::move(bytes);
    ++memory_.flashRecords;
}

void SimulatedModem::RecordUnclosed() {
    if (!memory_.open) {
        return;
    }
    if (auto info = DescribeImageType(memory_.open->type)) {
        // Worked out before the data is moved into the record, since its size is needed here.
        const size_t unwritten = memory_.open->written.Unwritten(memory_.open->data.size());
        RecordFlashed(std::string(info->imageFile), std::move(memory_.open->data), false,
                      unwritten);
    }
    // Also clears an image whose type is unknown, which leaves no record.
    memory_.open.reset();
}

// The fields are filled by position, so the order must follow ModemReport; two swapped neighbours
// of the same type would still compile.
ModemReport SimulatedModem::Report() const {
    return ModemReport{phase_,           memory_.firmware, diag_.number,      at_.number,
                       diag_.present,    at_.present,      memory_.restarts,  offline_,
                       memory_.downMode, memory_.autorun,  memory_.kdiagMode, memory_.flashed,
                       memory_.nvBefore, memory_.nv,       requests_,         requestTotal_,
                       requestCounts_};
}

}  // namespace varnholt::sim
