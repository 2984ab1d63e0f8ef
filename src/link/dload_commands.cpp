/*
 * Builds the boot loader's requests, with addresses and lengths sent most significant byte first,
 * and interprets its answers. Transact calls ParseDloadReply on a reply with a good FCS; a NAK
 * fails that attempt and leaves its reason in lastError_, while other codes pass. A command that
 * depends on one particular reply code must therefore test reply_[0] itself.
 */
#include <cstring>

#include "link/byte_order.h"
#include "link/dload_nak_text.h"
#include "link/format_text.h"
#include "link/phone_link.h"

namespace varnholt {
namespace {

constexpr uint8_t kAck = 0x02;
constexpr uint8_t kNak = 0x03;
constexpr uint8_t kParameters = 0x08;
constexpr size_t kParametersLength = 10;

// Codes 2 and 3 both mean 0x100000 bytes; 0 stands for a code that is not listed.
uint32_t FlashSizeOf(uint8_t sizeCode) {
    switch (sizeCode) {
        case 1:
            return 0x80000;
        case 2:
        case 3:
            return 0x100000;
        case 4:
            return 0x200000;
        case 5:
            return 0x400000;
        case 6:
            return 0x800000;
        default:
            return 0;
    }
}

// Reads up to byte 9, so the reply must hold the ten bytes that ParseDloadReply asks for.
FlashInfo ParseFlashInfo(const uint8_t* reply) {
    FlashInfo info;
    info.replyCode = reply[0];
    info.version = reply[1];
    info.minimumVersion = reply[2];
    info.parameterWord = ReadLe32(&reply[3]);
    info.parameterByte = reply[7];
    info.sizeCodeReceived = reply[8];
    info.flashSize = FlashSizeOf(reply[8]);
    info.typeCode = reply[9] < 35 ? reply[9] : 0;
    // Out-of-range codes become 0, while sizeCodeReceived keeps the raw byte: a size code of 9
    // gives sizeCodeReceived 9, sizeCode 0 and flashSize 0.
    info.sizeCode = reply[8] < 7 ? reply[8] : 0;
    std::strcpy(info.firstName, "Unknown");
    std::strcpy(info.secondName, "Unknown");
    return info;
}

}  // namespace

bool PhoneLink::ParseDloadReply() {
    switch (reply_[0]) {
        case kNak: {
            // A NAK too short to carry a reason counts as reason 0, which has an empty text.
            const uint16_t reason = PayloadLength() >= 3 ? ReadBe16(&reply_[1]) : 0;
            lastError_ = DloadNakText(reason);
            return false;
        }
        case kParameters:
            return ReplyHolds(kParametersLength);
        default:
            return true;
    }
}

bool PhoneLink::DloadWrite(const uint8_t* data, uint32_t address, uint16_t length) {
    constexpr const char* kFailure = "Write a Block of Data to Memory Failed, Since %s";
    // Must come before the request is built, because AppendRequest copies without checking the
    // room left.
    if (Refuses(length, kMaxDloadBlock, kFailure)) {
        return false;
    }
    BeginRequest(LinkMode::Dload, {0x0F});
    AppendRequest(Be32(address));
    AppendRequest(Be16(length));
    AppendRequest(data, length);
    if (!Transact(3, 5000)) {
        FailWith(kFailure);
        return false;
    }
    return true;
}

bool PhoneLink::DloadGo(uint16_t segment, uint16_t offset) {
    BeginRequest(LinkMode::Dload, {0x05});
    AppendRequest(Be16(segment));
    AppendRequest(Be16(offset));
    if (!Transact(3, 2000)) {
        FailWith("Cannot begin execution at an address, Since %s");
        return false;
    }
    return true;
}

bool PhoneLink::DloadNop() {
    return DloadNopWithin(kDloadNopMs);
}

// Makes a single attempt and insists on an ACK. Another valid reply gets its own reason in
// lastError_; a failed exchange keeps the one Attempt left.
bool PhoneLink::DloadNopWithin(uint32_t timeoutMs) {
    BeginRequest(LinkMode::Dload, {0x06});
    const bool exchanged = Transact(1, timeoutMs);
    if (exchanged && reply_[0] == kAck) {
        return true;
    }
    if (exchanged) {
        lastError_ = FormatText("the Phone Answered with Code 0x%02X instead of ACK", reply_[0]);
    }
    FailWith("Cannot Do No Operation, Since %s");
    return false;
}

bool PhoneLink::DloadReset() {
    BeginRequest(LinkMode::Dload, {0x0A});
    if (!Transact(3, 2000)) {
        FailWith("Cannot Reset the Phone, Since %s");
        return false;
    }
    return true;
}

bool PhoneLink::DloadGetFlashInfo(FlashInfo& info) {
    BeginRequest(LinkMode::Dload, {0x07});
    if (!Transact(1, 20000)) {
        info = FlashInfo{};
        FailWith("Cannot Get flash Information, Since %s");
        return false;
    }
    // A valid reply with another code still returns true, but info is then all zeros. Check
    // info.replyCode for 0x08 before relying on the other fields.
    info = reply_[0] == kParameters ? ParseFlashInfo(reply_.data()) : FlashInfo{};
    return true;
}

}  // namespace varnholt
