// The boot loader's DLOAD command set.
#include <cstring>

#include "sim/byte_order.h"
#include "sim/modem.h"

namespace varnholt::sim {

namespace {

constexpr uint8_t kAck = 0x02;
constexpr uint8_t kParameters = 0x08;

constexpr uint16_t kNakBadAddress = 2;
constexpr uint16_t kNakBadLength = 3;
constexpr uint16_t kNakTooShort = 4;
constexpr uint16_t kNakTooLong = 5;
constexpr uint16_t kNakUnknownCommand = 6;
constexpr uint16_t kNakFailed = 7;

// The RAM the boot loader lets the host write: 2 MiB from the programmer's load address.
constexpr uint32_t kRamStart = kProgrammerLoadAddress;
constexpr uint32_t kRamSize = 0x200000;
// 1017 data bytes and the 7-byte write header make 1024 bytes, the write window that the parameter
// reply announces.
constexpr uint16_t kMaxWriteLength = 1017;

}  // namespace

// Goes by the first byte, so the payload must not be empty. Writes and go commands also carry
// their big-endian address when at least five bytes are there. A shorter one keeps its kind
// without an address, since refusing it is the job of HandleDload.
SimulatedModem::Classified SimulatedModem::ClassifyDload(std::span<const uint8_t> payload) {
    switch (payload[0]) {
        case 0x06:
            return {RequestKind::DloadNop};
        case 0x07:
            return {RequestKind::DloadParams};
        case 0x0F:
            if (payload.size() >= 5) {
                return {RequestKind::DloadWrite, Be32(payload, 1)};
            }
            return {RequestKind::DloadWrite};
        case 0x05:
            if (payload.size() >= 5) {
                return {RequestKind::DloadGo, Be32(payload, 1)};
            }
            return {RequestKind::DloadGo};
        case 0x0A:
            return {RequestKind::DloadReset};
        default:
            return {RequestKind::DloadOther, payload[0]};
    }
}

// Writes gather in ram_ until a go command joins them into one image and starts it. A refused
// request returns before any state has changed, so the host can correct it and carry on.
std::optional<SimulatedModem::Reply> SimulatedModem::HandleDload(
    const std::vector<uint8_t>& payload) {
    switch (payload[0]) {
        case 0x06:
            return HdlcReply({kAck});
        case 0x07:
            // Version 6, lowest version 2, write window 1024, no flags, 4 MiB flash (size code 5),
            // flash type 2.
            return HdlcReply({kParameters, 0x06, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x02});
        case 0x0F: {
            // The header is the command byte, four bytes of address and two of length. It must be
            // complete before Be32 and Be16 read from it.
            if (payload.size() < 7) {
                return Nak(kNakTooShort);
            }
            const uint32_t address = Be32(payload, 1);
            const uint16_t length = Be16(payload, 5);
            if (length > kMaxWriteLength) {
                return Nak(kNakTooLong);
            }
            // The stated length must account for the whole payload: a length of 256 needs exactly
            // 263 bytes.
            if (payload.size() != 7u + length) {
                return Nak(kNakBadLength);
            }
            // The lower bound is tested first because the unsigned subtraction would wrap for an
            // address below kRamStart. The end may touch the limit: one byte at offset 0x1FFFFF is
            // accepted, two bytes there are not.
            if (address < kRamStart || address - kRamStart + length > kRamSize) {
                return Nak(kNakBadAddress);
            }
            // Keyed by start address, so a repeated write to the same address replaces the earlier
            // one.
            ram_[address] = std::vector<uint8_t>(payload.begin() + 7, payload.end());
            return HdlcReply({kAck});
        }
        case 0x05: {
            if (payload.size() != 5) {
                return Nak(kNakTooShort);
            }
            // Segment and offset: segment × 65536 + offset.
            const uint32_t address = Be32(payload, 1);
            if (address != kProgrammerLoadAddress) {
                return Nak(kNakBadAddress);
            }
            // RAM as the programmer sees it: the writes laid over each other in address order.
            std::vector<uint8_t> image;
            for (const auto& [at, bytes] : ram_) {
                const size_t offset = at - kRamStart;
                // The image only grows, and gaps are filled with zeros: four bytes at offset 0 and
                // four at offset 8 give twelve bytes, with zeros at 4 to 7.
                if (image.size() < offset + bytes.size()) {
                    image.resize(offset + bytes.size());
                }
                std::memcpy(image.data() + offset, bytes.data(), bytes.size());
            }
            // The size is tested first because std::equal reads as many bytes from the image as
            // the magic has. On failure ram_ is kept, so the host can write more and try again.
            if (image.size() < kProgrammerMagic.size() ||
                !std::equal(kProgrammerMagic.begin(), kProgrammerMagic.end(), image.begin())) {
                return Nak(kNakFailed);
            }
            RecordFlashed(std::string(image_file::kProgrammer), std::move(image), true);
            EnterProgrammer();
            return HdlcReply({kAck});
        }
        case 0x0A:
            ScheduleRestart();
            return HdlcReply({kAck});
        default:
            return Nak(kNakUnknownCommand);
    }
}

}  // namespace varnholt::sim
