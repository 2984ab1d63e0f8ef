/*
 * Builds DIAG requests, runs them through Transact and takes the results out of reply_. A command
 * starts with BeginRequest, appends its fields and then calls Transact, which has ParseDiagReply
 * check the reply's length before it reports success; only after that may fixed offsets in reply_
 * be read. When an exchange fails, lastError_ holds the reason and most commands wrap it in a text
 * of their own. SwitchPortToDiag is the exception: it talks to the port directly, without framing.
 */
#include <algorithm>
#include <cstring>
#include <string_view>

#include "link/byte_order.h"
#include "link/format_text.h"
#include "link/nv_status.h"
#include "link/phone_link.h"

namespace varnholt {
namespace {

constexpr uint8_t kEsn = 0x01;
constexpr uint8_t kNvReadCode = 0x26;
constexpr uint8_t kNvWriteCode = 0x27;
constexpr uint8_t kModeChange = 0x29;
constexpr uint8_t kSwVersion = 0x38;
constexpr uint8_t kDownloader = 0x3A;
constexpr uint8_t kSpc = 0x41;
constexpr uint8_t kSubsystem = 0x4B;
constexpr uint8_t kExtBuildId = 0x7C;

constexpr uint16_t kModeOffline = 1;
constexpr uint16_t kModeReset = 2;
constexpr uint16_t kModeOnline = 4;

// Offsets in the NV item reply: item id, data, status.
constexpr size_t kNvData = 3;
// The status follows the data directly, so this offset moves with the size of NvData.
constexpr size_t kNvStatus = kNvData + sizeof(NvData);
constexpr size_t kSwVersionChars = 60;
constexpr size_t kBuildIdStart = 12;

}  // namespace

// Runs after the FCS check, and Attempt has already matched reply_[0] to the request's code. A
// false result fails the attempt, so Transact tries again if it has tries left. A new command that
// reads fixed offsets needs its minimum length here.
bool PhoneLink::ParseDiagReply() {
    switch (reply_[0]) {
        case kEsn:
            // The code byte and the four ESN bytes that GetEsn reads.
            return ReplyHolds(5);
        case kNvReadCode:
        case kNvWriteCode:
            // The status is two bytes long. The length is checked first because the item number is
            // read from bytes 1 and 2 of the reply.
            return ReplyHolds(kNvStatus + 2) && ReplyIsForRequestedItem();
        case kSubsystem:
            return ReplyHolds(5);
        case kExtBuildId:
            return ReplyHolds(kBuildIdStart);
        default:
            return true;
    }
}

// A reply that comes after its request's tries ran out would otherwise pass for the answer to the
// next item's request.
bool PhoneLink::ReplyIsForRequestedItem() {
    const uint16_t requested = ReadLe16(&request_[1]);
    const uint16_t answered = ReadLe16(&reply_[1]);
    if (answered == requested) {
        return true;
    }
    lastError_ = FormatText("the Received Data is the Reply for #%d NVItem", answered);
    return false;
}

// On failure esn is set to 0xFFFFFFFF, so use the return value and not the number to tell whether
// the phone answered.
bool PhoneLink::GetEsn(uint32_t& esn) {
    BeginRequest(LinkMode::Diag, {kEsn});
    if (!Transact(1, 300)) {
        esn = 0xFFFFFFFF;
        FailWith("Cannot Get the ESN Number of the Phone, Since %s");
        return false;
    }
    esn = ReadLe32(&reply_[1]);
    return true;
}

// Copies text from the reply, beginning at start and ending at the first zero byte, after limit
// characters or at the end of the payload, whichever comes first. The buffer at out must hold
// limit + 1 bytes; it is zeroed beforehand, so the text is terminated, and empty after a failure.
bool PhoneLink::GetIdentText(uint8_t code, size_t start, size_t limit, char* out) {
    std::fill(out, out + limit + 1, '\0');
    BeginRequest(LinkMode::Diag, {code});
    if (!Transact(1, 300)) {
        FailWith("Cannot get software version from the mobile, Since %s");
        return false;
    }
    // Only the reply's own bytes count: without a terminator the FCS would become text.
    const uint8_t* text = &reply_[start];
    // For the build id, ParseDiagReply has made sure of 12 payload bytes, so the subtraction
    // cannot wrap below zero. With a payload of 20 bytes and a start of 12, at most 8 characters
    // are taken.
    const uint8_t* end = std::find(text, text + std::min(limit, PayloadLength() - start), 0);
    std::copy(text, end, out);
    return true;
}

bool PhoneLink::GetSwVersion(SwVersionText& version) {
    version.fill(0);
    // GetIdentText clears one byte more than the limit, so SwVersionText needs at least 61
    // characters.
    return GetIdentText(kSwVersion, 1, kSwVersionChars, version.data());
}

bool PhoneLink::GetExtBuildId(BuildIdText& buildId) {
    return GetIdentText(kExtBuildId, kBuildIdStart, buildId.size() - 1, buildId.data());
}

// Reads and writes share one layout: code, item, data, status. It matches the offsets kNvData and
// kNvStatus used on the reply.
void PhoneLink::BeginNvRequest(uint8_t code, uint16_t item, const NvData& data) {
    BeginRequest(LinkMode::Diag, {code});
    AppendRequest(Le16(item));
    AppendRequest(data);
    AppendRequest(Le16(NV_DONE_S));
}

// The caller's data goes out with the request and is then overwritten: with the item's value on
// success, with zeros on failure. Status tells the two failures apart: NV_RWOPFAILED_S means no
// valid reply came, another nonzero value is the modem's own refusal.
bool PhoneLink::NvRead(uint16_t item, NvData& data, uint16_t& status) {
    BeginNvRequest(kNvReadCode, item, data);
    if (!Transact(3, 2000)) {
        status = NV_RWOPFAILED_S;
        data.fill(0);
        Fail(FormatText("cannot read #%d NVItem, since %s", item, lastError_.c_str()));
        return false;
    }
    status = ReadLe16(&reply_[kNvStatus]);
    if (status != NV_DONE_S) {
        data.fill(0);
        Fail(FormatText("cannot read #%d NV Item, since %s", item, NvStatusText(status)));
        return false;
    }
    std::memcpy(data.data(), &reply_[kNvData], data.size());
    return true;
}

// Succeeds only when the modem reports NV_DONE_S; a valid reply alone is not enough. A refusal is
// not repeated, since the three tries cover only the exchange.
bool PhoneLink::NvWrite(uint16_t item, const NvData& data, uint16_t& status) {
    BeginNvRequest(kNvWriteCode, item, data);
    if (!Transact(3, 2000)) {
        status = NV_RWOPFAILED_S;
        Fail(FormatText("Cannot write #%d NVItem, Since %s", item, lastError_.c_str()));
        return false;
    }
    status = ReadLe16(&reply_[kNvStatus]);
    if (status != NV_DONE_S) {
        Fail(FormatText("Cannot Write #%d NVItem, Since %s", item, NvStatusText(status)));
        return false;
    }
    return true;
}

// The failure text must hold exactly one %s, which FailWith fills with the reason.
bool PhoneLink::SendModeChange(uint16_t mode, uint32_t timeoutMs, const char* failure) {
    BeginRequest(LinkMode::Diag, {kModeChange});
    AppendRequest(Le16(mode));
    if (!Transact(1, timeoutMs)) {
        FailWith(failure);
        return false;
    }
    return true;
}

bool PhoneLink::SetOffline() {
    return SendModeChange(kModeOffline, 10000, "Cannot Put the Phone Offline, Since %s");
}

bool PhoneLink::ResetPhone() {
    return SendModeChange(kModeReset, 10000, "Cannot Reset the Phone, Since %s");
}

bool PhoneLink::SetOnline() {
    return SendModeChange(kModeOnline, 2000, "Cannot Put the Phone Online, Since %s");
}

bool PhoneLink::SwitchToDownloader() {
    BeginRequest(LinkMode::Diag, {kDownloader});
    if (!Transact(1, 20000)) {
        FailWith("Cannot Switch to Downloader, Since %s");
        return false;
    }
    return true;
}

bool PhoneLink::SendCode5C() {
    BeginRequest(LinkMode::Diag, {0x5C, 0x01, 0x00, 0xC2, 0x01, 0x00});
    return Transact(1, 2000);
}

// The six digits go out as the characters they are stored as, not as numbers.
bool PhoneLink::SendSpc() {
    BeginRequest(LinkMode::Diag, {kSpc});
    const std::array<char, 6>& digits = serviceCode_.Digits();
    AppendRequest(reinterpret_cast<const uint8_t*>(digits.data()), digits.size());
    return Transact(1, 2000);
}

bool PhoneLink::PollReady() {
    BeginRequest(LinkMode::Diag, {kSubsystem, 0x04, 0x0E, 0x00});
    // ParseDiagReply requires five bytes for this code, so byte 4 exists once Transact succeeds.
    // False can mean either no valid reply or a nonzero byte.
    return Transact(1, 2000) && reply_[4] == 0;
}

bool PhoneLink::SwitchPortToDiag() {
    static constexpr std::string_view kCommand = "AT$QCDMG\r";
    // The expected answer is the command's echo followed by OK, 15 bytes in all. A port with echo
    // off would send only the last 6 and fail the length test.
    static constexpr std::string_view kAnswer = "AT$QCDMG\r\r\nOK\r\n";
    port_.Write(reinterpret_cast<const uint8_t*>(kCommand.data()),
                static_cast<uint32_t>(kCommand.size()));
    clock_.Sleep(100);
    std::array<char, kAnswer.size()> answer{};
    if (port_.BytesAvailable() == 0) {
        return false;
    }
    const uint32_t got =
        port_.Read(reinterpret_cast<uint8_t*>(answer.data()), static_cast<uint32_t>(answer.size()));
    return got == kAnswer.size() &&
           std::equal(answer.begin(), answer.end(), kAnswer.begin(), [](char a, char b) {
               // Letter case is ignored, so an echo in lower case still matches.
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(a) == lower(b);
           });
}

// Asks for the ESN, then tries to switch the port to DIAG, and asks once more if the switch was
// not confirmed. True with esn 0 means the switch worked and the caller still has to call GetEsn.
bool PhoneLink::CheckCommunication(uint32_t& esn) {
    if (GetEsn(esn)) {
        return true;
    }
    if (SwitchPortToDiag()) {
        esn = 0;  // the switched port has not been asked yet
        return true;
    }
    if (GetEsn(esn)) {
        return true;
    }
    // GetEsn has left its full message in lastError_, so this text wraps that one and keeps the
    // first reason at its end.
    FailWith("Cannot communicate with the mobile, Since %s");
    return false;
}

}  // namespace varnholt
