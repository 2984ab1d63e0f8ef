// The flash programmer's streaming download protocol.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "sim/byte_order.h"
#include "sim/modem.h"

namespace varnholt::sim {

namespace {

// Both greetings are exactly 32 characters, the length StreamHello cuts from the request.
constexpr std::string_view kHostGreeting = "QCOM fast download protocol host";
constexpr std::string_view kTargetGreeting = "QCOM fast download protocol targ";
constexpr uint8_t kProtocolVersion = 3;
constexpr uint8_t kCompatibleVersion = 2;
constexpr uint8_t kSupportedFeatures = 0x03;
// Announced to the host in the greeting and enforced in StreamWrite.
constexpr uint32_t kMaxBlock = 1024;
// Not a place in the flash: a write to it wipes the NV items.
constexpr uint32_t kEfsEraseAddress = 0xFFFFFFFF;
// The largest image the simulated flash holds.
constexpr uint32_t kFlashSize = 64 * 1024 * 1024;
// The image types a bootable flash holds, each behind the partition table.
constexpr uint8_t kBootImageTypes[] = {2, 3, 4, 5, 9};

constexpr uint32_t kErrorInvalidAddress = 2;
constexpr uint32_t kErrorInvalidLength = 3;
constexpr uint32_t kErrorEndOfPacket = 4;
constexpr uint32_t kErrorInvalidCommand = 5;
constexpr uint32_t kErrorOutOfSequence = 15;
constexpr uint32_t kErrorIncompatibleFeatures = 17;

}  // namespace

// Names a request and its argument without judging it; whether it is allowed or well formed is for
// HandleStream to answer. The payload must not be empty.
SimulatedModem::Classified SimulatedModem::ClassifyStream(std::span<const uint8_t> payload) {
    switch (payload[0]) {
        case 0x01:
            return {RequestKind::StreamHello};
        case 0x09:
            return {RequestKind::StreamNop};
        case 0x17:
            return {RequestKind::StreamSecurity};
        case 0x19:
            return {RequestKind::StreamPartition};
        case 0x1B:
            return {RequestKind::StreamOpen, payload.size() >= 2 ? payload[1] : 0u};
        case 0x07: {
            if (payload.size() < 5) {
                return {RequestKind::StreamWrite};
            }
            const uint32_t address = Le32(payload, 1);
            // The address is in bytes 1 to 4, low byte first: 00 04 00 00 is 1024.
            return {address == kEfsEraseAddress ? RequestKind::EfsErase : RequestKind::StreamWrite,
                    address};
        }
        case 0x15:
            return {RequestKind::StreamClose};
        case 0x0B:
            return {RequestKind::StreamReset};
        default:
            return {RequestKind::StreamOther, payload[0]};
    }
}

std::optional<SimulatedModem::Reply> SimulatedModem::HandleStream(
    const std::vector<uint8_t>& payload) {
    const uint8_t code = payload[0];
    if (code == 0x01) {
        return StreamHello(payload);
    }
    if (code == 0x0B) {
        // A reset is obeyed in any state.
        RecordUnclosed();
        ScheduleRestart();
        return HdlcReply({0x0C});
    }
    // The greeting and the reset are handled above because they need no session; everything below
    // does.
    if (!helloDone_) {
        return StreamError(kErrorOutOfSequence);
    }
    switch (code) {
        case 0x09:
            if (payload.size() != 2) {
                return StreamError(kErrorInvalidLength);
            }
            // The byte sent comes back, so a host can tell which request was answered.
            return HdlcReply({0x0A, payload[1]});
        case 0x17:
            if (payload.size() != 2) {
                return StreamError(kErrorInvalidLength);
            }
            securityMode_ = true;
            return HdlcReply({0x18});
        case 0x19:
            if (!securityMode_) {
                return StreamError(kErrorOutOfSequence);
            }
            // The table starts at byte 2 and must have at least one byte.
            if (payload.size() <= 2) {
                return StreamError(kErrorInvalidLength);
            }
            RecordFlashed(std::string(image_file::kPartition), {payload.begin() + 2, payload.end()},
                          true);
            partitionDone_ = true;
            memory_.flashUnfinished = true;
            // Every boot image has to be closed again behind the new table before StreamClose
            // calls the flash finished.
            memory_.closedSinceTable.clear();
            return HdlcReply({0x1A, 0x00});
        case 0x1B:
            return StreamOpen(payload);
        case 0x07:
            return StreamWrite(payload);
        case 0x15:
            return StreamClose();
        default:
            return StreamError(kErrorInvalidCommand);
    }
}

std::optional<SimulatedModem::Reply> SimulatedModem::StreamHello(
    const std::vector<uint8_t>& payload) {
    // One byte of code, 32 of greeting and three of versions and features; the length is tested
    // before any of them is read.
    if (payload.size() != 36 ||
        std::string_view(reinterpret_cast<const char*>(payload.data() + 1), 32) != kHostGreeting) {
        return StreamError(kErrorInvalidCommand);
    }
    const uint8_t hostVersion = payload[33];
    const uint8_t hostCompatible = payload[34];
    const uint8_t features = payload[35];
    // The two version ranges must overlap: the host speaks at least 2 and accepts at most 3 as its
    // lowest. A feature bit outside 0x03 is refused, such as 0x04.
    if (hostVersion < kCompatibleVersion || hostCompatible > kProtocolVersion ||
        (features & ~kSupportedFeatures) != 0) {
        return StreamError(kErrorIncompatibleFeatures);
    }
    // A fresh greeting starts the protocol over.
    helloDone_ = true;
    // The host has to send the security mode and the partition table again before it can open an
    // image.
    securityMode_ = partitionDone_ = false;
    memory_.open.reset();

    // The code and the greeting fill the first 33 bytes; the rest is appended in the order the
    // host reads it.
    std::vector<uint8_t> reply(1 + kTargetGreeting.size());
    reply[0] = 0x02;
    std::memcpy(reply.data() + 1, kTargetGreeting.data(), kTargetGreeting.size());
    reply.push_back(kProtocolVersion);
    reply.push_back(kCompatibleVersion);
    PutLe(reply, kMaxBlock, 4);
    PutLe(reply, 0, 4);  // flash base address
    constexpr std::string_view kFlashId = "NAND";
    reply.push_back(static_cast<uint8_t>(kFlashId.size()));
    reply.insert(reply.end(), kFlashId.begin(), kFlashId.end());
    PutLe(reply, 1, 2);  // window size
    PutLe(reply, 0, 2);  // number of sectors
    reply.push_back(features);
    return HdlcReply(std::move(reply));
}

std::optional<SimulatedModem::Reply> SimulatedModem::StreamOpen(
    const std::vector<uint8_t>& payload) {
    if (!partitionDone_) {
        return StreamError(kErrorOutOfSequence);
    }
    if (payload.size() < 2) {
        return StreamError(kErrorEndOfPacket);
    }
    auto info = DescribeImageType(payload[1]);
    if (!info) {
        return StreamError(kErrorInvalidCommand);
    }
    std::vector<uint8_t> header;
    // Types with a header file carry the header behind the type byte, and it may not be empty.
    if (!info->headerFile.empty()) {
        if (payload.size() <= 2) {
            return StreamError(kErrorEndOfPacket);
        }
        header.assign(payload.begin() + 2, payload.end());
    }
    // An image left open by a failed attempt is given up; the new open starts it afresh.
    RecordUnclosed();
    memory_.open = OpenImage{payload[1], std::move(header), {}, {}};
    // Set even if all boot images were closed before; the next close works it out anew.
    memory_.flashUnfinished = true;
    return HdlcReply({0x1C, 0x00});
}

std::optional<SimulatedModem::Reply> SimulatedModem::StreamWrite(
    const std::vector<uint8_t>& payload) {
    if (payload.size() < 5) {
        return StreamError(kErrorEndOfPacket);
    }
    const uint32_t address = Le32(payload, 1);
    const size_t length = payload.size() - 5;
    std::vector<uint8_t> reply{0x08};
    PutLe(reply, address, 4);
    // Ahead of the check for an open image, since the erase needs none.
    if (address == kEfsEraseAddress) {
        memory_.nv.Wipe();
        return HdlcReply(std::move(reply));
    }
    if (!memory_.open) {
        return StreamError(kErrorOutOfSequence);
    }
    if (length > kMaxBlock) {
        return StreamError(kErrorInvalidLength);
    }
    // The length is at most 1024 by now, so the subtraction cannot go below zero, while address
    // plus length could wrap where size_t has 32 bits. A full block may start at 67107840 at the
    // latest.
    if (address > kFlashSize - length) {
        return StreamError(kErrorInvalidAddress);
    }
    auto& data = memory_.open->data;
    // Blocks may leave gaps, which resize fills with zeros: a first block of 1024 bytes at 2048
    // makes 3072 bytes, of which 2048 count as unwritten because only the block itself is added to
    // the ranges below.
    if (data.size() < address + length) {
        data.resize(address + length);
    }
    if (length > 0) {  // an empty block leaves an empty image without storage
        std::memcpy(data.data() + address, payload.data() + 5, length);
    }
    memory_.open->written.Add(address, address + length);
    return HdlcReply(std::move(reply));
}

std::optional<SimulatedModem::Reply> SimulatedModem::StreamClose() {
    if (!memory_.open) {
        return StreamError(kErrorOutOfSequence);
    }
    // Used unchecked because StreamOpen refuses a type without a description, and a greeting drops
    // an image opened before it.
    auto info = DescribeImageType(memory_.open->type);
    if (!info->headerFile.empty()) {
        RecordFlashed(std::string(info->headerFile), std::move(memory_.open->header), true);
    }
    // Counted before the next statement moves the data away.
    const size_t unwritten = memory_.open->written.Unwritten(memory_.open->data.size());
    RecordFlashed(std::string(info->imageFile), std::move(memory_.open->data), true, unwritten);
    memory_.closedSinceTable.insert(memory_.open->type);
    memory_.open.reset();
    // Finished once types 2, 3, 4, 5 and 9 have all been closed since the table, in any order.
    // With 2, 3, 4 and 5 closed, closing 9 completes the set.
    memory_.flashUnfinished =
        !std::all_of(std::begin(kBootImageTypes), std::end(kBootImageTypes),
                     [&](uint8_t type) { return memory_.closedSinceTable.contains(type); });
    return HdlcReply({0x16});
}

}  // namespace varnholt::sim
