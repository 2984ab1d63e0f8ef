// The DIAG command set and the maker's subsystem requests of the modem software.
#include <cstring>

#include "sim/byte_order.h"
#include "sim/modem.h"

namespace varnholt::sim {

namespace {

constexpr uint8_t kBadCommand = 0x13;
constexpr uint8_t kBadParameters = 0x14;
constexpr uint8_t kBadLength = 0x15;
constexpr uint8_t kServiceCodeNeeded = 0x42;

// Counts the command byte, two item bytes, the data and two status bytes, which leaves 128 for the
// data.
constexpr size_t kNvRequestLength = 133;
constexpr uint16_t kModeOffline = 1;
constexpr uint16_t kModeReset = 2;
constexpr uint16_t kModeOnline = 4;

// Vendor subsystems behind 0x4B, with their subsystem commands.
constexpr uint8_t kReadinessSubsystem = 0x04;
constexpr uint8_t kDownModeSubsystem = 0xAA;
constexpr uint8_t kAutorunSubsystem = 0xA1;
constexpr uint16_t kReadinessCommand = 0x000E;
constexpr uint16_t kDownloadCheckCommand = 0x0005;
constexpr uint16_t kSwitchCommand = 0x0000;

constexpr char kFirmwareTime[] = "07:00:00";
constexpr uint32_t kMsmHardwareVersion = 0x000000E4;
constexpr uint32_t kMobileModel = 0x00000F1E;

// Appends exactly field bytes: the zeros go in first and the text is copied over them. "07:00:00"
// in a field of 9 gives eight characters and one zero. Text as long as the field or longer is cut
// to fit and has no closing zero.
void PutText(std::vector<uint8_t>& bytes, const std::string& text, size_t field) {
    const size_t start = bytes.size();
    bytes.resize(start + field, 0);
    std::memcpy(bytes.data() + start, text.data(), std::min(text.size(), field));
}

}  // namespace

// Tells the kind from the bytes alone and changes no state. Its result feeds the exchange that
// HandleDiag receives, so it runs before the length checks there and has to cope with short
// requests itself. The payload must hold at least one byte.
SimulatedModem::Classified SimulatedModem::ClassifyDiag(std::span<const uint8_t> payload) {
    switch (payload[0]) {
        case 0x01:
            return {RequestKind::DiagEsn};
        case 0x38:
            return {RequestKind::DiagVersion};
        case 0x7C:
            return {RequestKind::DiagBuildId};
        case 0x26:
        case 0x27: {
            const RequestKind kind =
                payload[0] == 0x26 ? RequestKind::NvRead : RequestKind::NvWrite;
            // Too short to hold an item number: the kind is still known, the argument stays 0 and
            // no item is set.
            if (payload.size() < 3) {
                return {kind};
            }
            const uint16_t item = Le16(payload, 1);
            // The number is passed twice, as the general argument and as the optional item, which
            // the other kinds leave empty.
            return {kind, item, item};
        }
        // A request too short for a mode counts as mode 0, which matches none of the three known
        // ones and becomes DiagMode. The bytes 29 02 00 give mode 2, a DiagReset.
        case 0x29: {
            const uint16_t mode = payload.size() >= 3 ? Le16(payload, 1) : 0;
            const RequestKind kind = mode == kModeOffline  ? RequestKind::DiagOffline
                                     : mode == kModeReset  ? RequestKind::DiagReset
                                     : mode == kModeOnline ? RequestKind::DiagOnline
                                                           : RequestKind::DiagMode;
            return {kind, mode};
        }
        case 0x41:
            return {RequestKind::DiagSpc};
        case 0x5C:
            return {RequestKind::Diag5C};
        case 0x3A:
            return {RequestKind::DiagDownloader};
        case 0x4B:
            return ClassifySubsystem(payload);
        default:
            return {RequestKind::DiagOther, payload[0]};
    }
}

// Every path returns a reply. A success starts with the command code, while a refusal hands the
// request to DiagError with the reason. Apart from 0x5C, each known command has its length checked
// before its fields are read or state changes.
std::optional<SimulatedModem::Reply> SimulatedModem::HandleDiag(const std::vector<uint8_t>& payload,
                                                                const Exchange& exchange) {
    const uint8_t code = payload[0];
    auto lengthIs = [&](size_t length) { return payload.size() == length; };
    switch (code) {
        case 0x01: {
            if (!lengthIs(1)) {
                return DiagError(kBadLength, payload);
            }
            std::vector<uint8_t> reply{code};
            // Low byte first: the default ESN 0x80A1B2C3 goes out as C3 B2 A1 80.
            PutLe(reply, config_.esn, 4);
            return DiagReply(std::move(reply));
        }
        case 0x38: {
            if (!lengthIs(1)) {
                return DiagError(kBadLength, payload);
            }
            // Version text, compile date and compile time in fixed, zero-padded fields.
            std::vector<uint8_t> reply{code};
            // The fixed fields make the reply 1 + 60 + 12 + 9 = 82 bytes whatever the version's
            // length.
            PutText(reply, memory_.firmware.version, 60);
            PutText(reply, std::string(kFirmwareDate), 12);
            PutText(reply, kFirmwareTime, 9);
            return DiagReply(std::move(reply));
        }
        case 0x7C: {
            if (!lengthIs(1)) {
                return DiagError(kBadLength, payload);
            }
            std::vector<uint8_t> reply{code, 0x00, 0x00, 0x00};
            PutLe(reply, kMsmHardwareVersion, 4);
            PutLe(reply, kMobileModel, 4);
            reply.insert(reply.end(), memory_.firmware.buildId.begin(),
                         memory_.firmware.buildId.end());
            // Two zero-terminated texts follow the 12 fixed bytes, so this zero ends the build ID
            // and the next one is a text of its own. Dropping either would leave a text without
            // its end.
            reply.push_back(0);
            reply.push_back(0);  // the model text, empty
            return DiagReply(std::move(reply));
        }
        case 0x26:
        case 0x27: {
            if (!lengthIs(kNvRequestLength)) {
                return DiagError(kBadLength, payload);
            }
            // Reads are never held back. The test comes before the forced status, so a locked
            // write gets this refusal even when an NvStatus fault is set.
            if (code == 0x27 && config_.nvWriteNeedsServiceCode && !serviceCodeEntered_) {
                return DiagError(kServiceCodeNeeded, payload);
            }
            const uint16_t item = Le16(payload, 1);
            NvBytes data{};
            std::memcpy(data.data(), payload.data() + 3, data.size());
            uint16_t status;
            // A forced status bypasses the store: nothing is read or written, and the reply
            // carries zeros as data. The value is cut to its low 16 bits.
            if (auto forced = exchange.Value(FaultAction::NvStatus)) {
                status = static_cast<uint16_t>(*forced);
                data.fill(0);
            } else if (code == 0x26) {
                NvReadResult result = memory_.nv.Read(item);
                status = result.status;
                data = result.data;
            } else {
                // data still holds the request's bytes, so the reply to a write echoes them,
                // whereas a read has replaced them with the stored ones.
                status = memory_.nv.Write(item, data);
            }
            std::vector<uint8_t> reply(payload.begin(), payload.begin() + 3);
            reply.insert(reply.end(), data.begin(), data.end());
            PutLe(reply, status, 2);
            return DiagReply(std::move(reply));
        }
        case 0x29: {
            if (!lengthIs(3)) {
                return DiagError(kBadLength, payload);
            }
            const uint16_t mode = Le16(payload, 1);
            if (mode == kModeOffline) {
                offline_ = true;
            } else if (mode == kModeOnline) {
                offline_ = false;
            } else if (mode == kModeReset) {
                // Control goes on to the echo below, so a reset is acknowledged like the other two
                // modes.
                ScheduleRestart();
            } else {
                return DiagError(kBadParameters, payload);
            }
            return DiagReply(payload);
        }
        case 0x41: {
            if (!lengthIs(7)) {
                return DiagError(kBadLength, payload);
            }
            // The size test must come first: std::equal reads six characters of the configured
            // code and would run past the end of a shorter one. A configured code of another
            // length therefore never matches.
            const bool right =
                config_.serviceCode.size() == 6 &&
                std::equal(payload.begin() + 1, payload.end(), config_.serviceCode.begin());
            // Once entered, the code stays accepted: a later wrong attempt is answered with 0 but
            // does not lock NV writes again.
            serviceCodeEntered_ = serviceCodeEntered_ || right;
            return DiagReply({code, static_cast<uint8_t>(right ? 1 : 0)});
        }
        // Echoed whole, whatever its length.
        case 0x5C:
            return DiagReply(payload);
        case 0x3A:
            if (!lengthIs(1)) {
                return DiagError(kBadLength, payload);
            }
            EnterDownloader();
            return DiagReply({code});
        case 0x4B:
            return HandleSubsystem(payload, exchange);
        default:
            return DiagError(kBadCommand, payload);
    }
}

// A vendor request is told by its subsystem and its subsystem command together.
SimulatedModem::Classified SimulatedModem::ClassifySubsystem(std::span<const uint8_t> payload) {
    // The command code, the subsystem and the two-byte subsystem command take four bytes; with
    // fewer there is nothing to tell the request by.
    if (payload.size() < 4) {
        return {RequestKind::DiagOther};
    }
    const uint8_t subsystem = payload[1];
    const uint16_t command = Le16(payload, 2);
    // A missing value byte counts as 0 here; HandleSubsystem refuses such a request by its length.
    const uint32_t value = payload.size() >= 5 ? payload[4] : 0;
    if (subsystem == kReadinessSubsystem && command == kReadinessCommand) {
        return {RequestKind::DiagReady};
    }
    if (subsystem == kDownloadCheckSubsystem && command == kDownloadCheckCommand) {
        return {RequestKind::DownloadCheck, subsystem};
    }
    // For example, 4B AA 00 00 01 is a DownMode request with value 1.
    if (subsystem == kDownModeSubsystem && command == kSwitchCommand) {
        return {RequestKind::DownMode, value};
    }
    if (subsystem == kAutorunSubsystem && command == kSwitchCommand) {
        return {RequestKind::Autorun, value};
    }
    return {RequestKind::DiagOther};
}

// Branches on the same classification that ClassifyDiag returns, so a request is handled as the
// kind it was classed as.
std::optional<SimulatedModem::Reply> SimulatedModem::HandleSubsystem(
    const std::vector<uint8_t>& payload, const Exchange& exchange) {
    // Replies begin with the request's first four bytes. The minimum matters because this copy
    // runs before the length checks, and a shorter payload would be read past its end.
    std::vector<uint8_t> reply(payload.begin(),
                               payload.begin() + std::min<size_t>(4, payload.size()));
    switch (ClassifySubsystem(payload).kind) {
        case RequestKind::DiagReady:
            if (payload.size() != 4) {
                return DiagError(kBadLength, payload);
            }
            // Counted before the comparison, and only for polls of the right length. With
            // readyAfterPolls at 2, the first two polls answer 1 (not ready) and the third answers
            // 0.
            ++readyPolls_;
            reply.push_back(readyPolls_ > config_.readyAfterPolls ? 0 : 1);
            return DiagReply(std::move(reply));
        case RequestKind::DownloadCheck: {
            // The exact length guarantees a whole version block, which the marker and version
            // lookups below index without checks of their own.
            if (payload.size() != 4 + kVersionBlockSize) {
                return DiagError(kBadLength, payload);
            }
            uint32_t result;
            if (auto forced = exchange.Value(FaultAction::CheckResult)) {
                result = *forced;
            } else {
                const auto block = std::span(payload).subspan(4);
                const bool marker = std::equal(kVersionBlockMarker.begin(),
                                               kVersionBlockMarker.end(), block.begin());
                const bool hasVersion = block[kVersionTextOffset] != 0;
                // The marker decides first: without it the result is 1 even if the version text is
                // missing too. With it, 0 means a version text is there and 2 that its first byte
                // is zero.
                result = !marker ? 1 : hasVersion ? 0 : 2;
            }
            PutLe(reply, result, 4);
            return DiagReply(std::move(reply));
        }
        case RequestKind::DownMode:
        case RequestKind::Autorun:
            if (payload.size() != 5) {
                return DiagError(kBadLength, payload);
            }
            (payload[1] == kDownModeSubsystem ? memory_.downMode : memory_.autorun) = payload[4];
            // The closing byte is a status, not the value: 4B AA 00 00 01 is answered with 4B AA
            // 00 00 00.
            reply.push_back(0);
            return DiagReply(std::move(reply));
        default:
            // Short payloads arrive here as DiagOther and get the length error; those with a full
            // header but an unknown subsystem or command get the bad command error.
            return DiagError(payload.size() < 4 ? kBadLength : kBadCommand, payload);
    }
}

}  // namespace varnholt::sim
