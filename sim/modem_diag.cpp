// The DIAG command set and the maker's subsystem requests of the modem software.
#include <cstring>

#include "sim/modem.h"

namespace varnholt::sim {

namespace {

constexpr uint8_t kBadCommand = 0x13;
constexpr uint8_t kBadParameters = 0x14;
constexpr uint8_t kBadLength = 0x15;
constexpr uint8_t kServiceCodeNeeded = 0x42;

constexpr size_t kNvRequestLength = 133;
constexpr uint16_t kModeOffline = 1;
constexpr uint16_t kModeReset = 2;
constexpr uint16_t kModeOnline = 4;

// Vendor subsystems behind 0x4B, with their subsystem commands.
constexpr uint8_t kReadinessSubsystem = 0x04;
constexpr uint8_t kDownModeSubsystem = 0xAA;
constexpr uint8_t kAutorunSubsystem = 0xA1;

constexpr char kFirmwareTime[] = "07:00:00";
constexpr uint32_t kMsmHardwareVersion = 0x000000E4;
constexpr uint32_t kMobileModel = 0x00000F1E;

uint16_t Le16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void PutLe32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void PutText(std::vector<uint8_t>& bytes, const std::string& text, size_t field) {
    const size_t start = bytes.size();
    bytes.resize(start + field, 0);
    std::memcpy(bytes.data() + start, text.data(), std::min(text.size(), field));
}

}  // namespace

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
            if (payload.size() < 3) {
                return {kind};
            }
            const uint16_t item = static_cast<uint16_t>(payload[1] | payload[2] << 8);
            return {kind, item, item};
        }
        case 0x29: {
            const uint16_t mode =
                payload.size() >= 3 ? static_cast<uint16_t>(payload[1] | payload[2] << 8) : 0;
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
            if (payload.size() >= 4 && payload[1] == kReadinessSubsystem) {
                return {RequestKind::DiagReady};
            }
            if (payload.size() >= 4 && payload[2] == 0x05 && payload[3] == 0x00) {
                return {RequestKind::DownloadCheck, payload[1]};
            }
            if (payload.size() >= 5 && payload[1] == kDownModeSubsystem) {
                return {RequestKind::DownMode, payload[4]};
            }
            if (payload.size() >= 5 && payload[1] == kAutorunSubsystem) {
                return {RequestKind::Autorun, payload[4]};
            }
            return {RequestKind::DiagOther};
        default:
            return {RequestKind::DiagOther, payload[0]};
    }
}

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
            PutLe32(reply, config_.esn);
            return DiagReply(std::move(reply));
        }
        case 0x38: {
            if (!lengthIs(1)) {
                return DiagError(kBadLength, payload);
            }
            // Version text, compile date and compile time in fixed, zero-padded fields.
            std::vector<uint8_t> reply{code};
            PutText(reply, firmware_.version, 60);
            PutText(reply, std::string(kFirmwareDate), 12);
            PutText(reply, kFirmwareTime, 9);
            return DiagReply(std::move(reply));
        }
        case 0x7C: {
            if (!lengthIs(1)) {
                return DiagError(kBadLength, payload);
            }
            std::vector<uint8_t> reply{code, 0x00, 0x00, 0x00};
            PutLe32(reply, kMsmHardwareVersion);
            PutLe32(reply, kMobileModel);
            reply.insert(reply.end(), firmware_.buildId.begin(), firmware_.buildId.end());
            reply.push_back(0);
            reply.push_back(0);  // the model text, empty
            return DiagReply(std::move(reply));
        }
        case 0x26:
        case 0x27: {
            if (!lengthIs(kNvRequestLength)) {
                return DiagError(kBadLength, payload);
            }
            if (code == 0x27 && config_.nvWriteNeedsServiceCode && !serviceCodeEntered_) {
                return DiagError(kServiceCodeNeeded, payload);
            }
            const uint16_t item = Le16(payload, 1);
            NvBytes data{};
            std::memcpy(data.data(), payload.data() + 3, data.size());
            uint16_t status;
            if (auto forced = exchange.Value(FaultAction::NvStatus)) {
                status = static_cast<uint16_t>(*forced);
                data.fill(0);
            } else if (code == 0x26) {
                NvReadResult result = nv_.Read(item);
                status = result.status;
                data = result.data;
            } else {
                status = nv_.Write(item, data);
            }
            std::vector<uint8_t> reply(payload.begin(), payload.begin() + 3);
            reply.insert(reply.end(), data.begin(), data.end());
            reply.push_back(static_cast<uint8_t>(status));
            reply.push_back(static_cast<uint8_t>(status >> 8));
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
            const bool right =
                config_.serviceCode.size() == 6 &&
                std::equal(payload.begin() + 1, payload.end(), config_.serviceCode.begin());
            serviceCodeEntered_ = serviceCodeEntered_ || right;
            return DiagReply({code, static_cast<uint8_t>(right ? 1 : 0)});
        }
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

std::optional<SimulatedModem::Reply> SimulatedModem::HandleSubsystem(
    const std::vector<uint8_t>& payload, const Exchange& exchange) {
    if (payload.size() < 4) {
        return DiagError(kBadLength, payload);
    }
    const uint8_t subsystem = payload[1];
    const uint16_t command = Le16(payload, 2);
    std::vector<uint8_t> reply(payload.begin(), payload.begin() + 4);

    if (subsystem == kReadinessSubsystem && command == 0x000E) {
        if (payload.size() != 4) {
            return DiagError(kBadLength, payload);
        }
        ++readyPolls_;
        reply.push_back(readyPolls_ > config_.readyAfterPolls ? 0 : 1);
        return DiagReply(std::move(reply));
    }
    if (subsystem == kDownloadCheckSubsystem && command == 0x0005) {
        if (payload.size() != 4 + kVersionBlockSize) {
            return DiagError(kBadLength, payload);
        }
        uint32_t result;
        if (auto forced = exchange.Value(FaultAction::CheckResult)) {
            result = *forced;
        } else {
            const auto block = std::span(payload).subspan(4);
            const bool marker =
                std::equal(kVersionBlockMarker.begin(), kVersionBlockMarker.end(), block.begin());
            const bool hasVersion = block[kVersionTextOffset] != 0;
            result = !marker ? 1 : hasVersion ? 0 : 2;
        }
        PutLe32(reply, result);
        return DiagReply(std::move(reply));
    }
    if ((subsystem == kDownModeSubsystem || subsystem == kAutorunSubsystem) && command == 0) {
        if (payload.size() != 5) {
            return DiagError(kBadLength, payload);
        }
        (subsystem == kDownModeSubsystem ? downMode_ : autorun_) = payload[4];
        reply.push_back(0);
        return DiagReply(std::move(reply));
    }
    return DiagError(kBadCommand, payload);
}

}  // namespace varnholt::sim
