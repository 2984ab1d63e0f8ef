/*
 * Sends the 0x4B requests in Raw mode and judges their replies by position. SendVendorRequest
 * covers building, sending and the failure text; each command then compares the reply's first
 * bytes with its own request head, so receiving a reply is not yet success.
 */
#include <algorithm>

#include "link/byte_order.h"
#include "link/phone_link.h"

namespace varnholt {
namespace {

constexpr uint8_t kSubsystemDispatch = 0x4B;
// The download check's result code follows the echoed request head.
constexpr size_t kResultStart = 4;
// Bytes 0 to 3 are the head and 4 to 7 the result, so a reply needs at least 8 bytes.
constexpr size_t kResultEnd = kResultStart + 4;

const char* DownloadCheckRefusal(uint32_t result) {
    switch (result) {
        case 1:
            return "Cannot pass the download check, Since public key error";
        case 2:
            return "Cannot pass the download check, Since main ver error";
        case 3:
            return "Cannot pass the download check, Since compare ver error";
        default:
            return nullptr;
    }
}

}  // namespace

// The reply is judged as received (still stuffed, FCS and flag included): the maker's subsystems
// are only compared by their first bytes.
bool PhoneLink::SendVendorRequest(std::initializer_list<uint8_t> head, const uint8_t* data,
                                  size_t length, uint8_t tries, const char* failure) {
    BeginRequest(LinkMode::Raw, head);
    AppendRequest(data, length);
    if (Transact(tries, 10000)) {
        return true;
    }
    // A null failure leaves LastError as Transact left it; SetDownMode relies on this.
    if (failure != nullptr) {
        FailWith(failure);
    }
    return false;
}

bool PhoneLink::ReplyBegins(std::initializer_list<uint8_t> bytes) const {
    // The length test comes first, so a short reply fails before bytes beyond its end are
    // compared.
    return replyLength_ >= bytes.size() && std::equal(bytes.begin(), bytes.end(), reply_.begin());
}

bool PhoneLink::DownloadCheck(const std::array<uint8_t, 128>& block, uint8_t subsystemId) {
    if (!SendVendorRequest({kSubsystemDispatch, subsystemId, 0x05, 0x00}, block.data(),
                           block.size(), 3, "Cannot pass the download check, Since %s")) {
        return false;
    }
    // Must precede the read below, which takes four bytes from offset 4.
    if (replyLength_ < kResultEnd || !ReplyBegins({kSubsystemDispatch, subsystemId, 0x05, 0x00})) {
        return false;
    }
    // Little-endian: bytes 02 00 00 00 give 2, the main ver refusal.
    const uint32_t result = ReadLe32(&reply_[kResultStart]);
    if (result == 0) {
        return true;
    }
    if (const char* refusal = DownloadCheckRefusal(result)) {
        Fail(refusal);
    }
    return false;
}

bool PhoneLink::SetDownMode(uint8_t value) {
    // The reply is examined only after a successful exchange. Its fifth byte must be 0 as well, so
    // 4B AA 00 00 01 returns false.
    return SendVendorRequest({kSubsystemDispatch, 0xAA, 0x00, 0x00}, &value, 1, 1, nullptr) &&
           ReplyBegins({kSubsystemDispatch, 0xAA, 0x00, 0x00, 0x00});
}

bool PhoneLink::SetAutorun(uint8_t value) {
    return SendVendorRequest({kSubsystemDispatch, 0xA1, 0x00, 0x00}, &value, 1, 1,
                             "Cannot Set Autorun , Since %s") &&
           ReplyBegins({kSubsystemDispatch, 0xA1, 0x00, 0x00, 0x00});
}

}  // namespace varnholt
