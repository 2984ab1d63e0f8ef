#include <algorithm>
#include <cstring>
#include <string_view>

#include "link/byte_order.h"
#include "link/fcs.h"
#include "link/format_text.h"
#include "link/framed_reply_wait.h"
#include "link/hdlc.h"
#include "link/link_texts.h"
#include "link/phone_link.h"
#include "link/settled_input.h"
#include "link/stream_error_text.h"

namespace varnholt {
namespace {

constexpr uint8_t kHelloReply = 0x02;
constexpr uint8_t kErrorReply = 0x0D;
constexpr std::string_view kHelloText = "QCOM fast download protocol host";
// A reply window ends once some replies have arrived and stayed unchanged for 5 ms.
constexpr SettlePolls kStreamPolls{10, 5};
constexpr uint32_t kWriteWindowMs = 3000;
// Acknowledgements taken with one block at most; a flood beyond is left for the next blocks.
constexpr size_t kMaxStreamInput = 16 * 1024;

}  // namespace

bool PhoneLink::CheckStreamPayload(const uint8_t* payload, size_t length) {
    if (payload[0] != kErrorReply) {
        return true;
    }
    // A cut-off error code names no known reason.
    const uint32_t code = length >= 5 ? ReadLe32(&payload[1]) : 0;
    lastError_ = StreamErrorText(code);
    return false;
}

bool PhoneLink::ParseStreamReply() {
    return CheckStreamPayload(reply_.data(), PayloadLength());
}

bool PhoneLink::StreamHello() {
    return SendStreamHello(kHelloTries, kHelloMs);
}

bool PhoneLink::StreamHelloAnswered(uint8_t tries, uint32_t timeoutMs) {
    if (!SendStreamHello(tries, timeoutMs)) {
        return false;
    }
    if (reply_[0] != kHelloReply) {
        lastError_ =
            FormatText("the Phone Answered with Code 0x%02X instead of the hello reply", reply_[0]);
        return false;
    }
    return true;
}

bool PhoneLink::SendStreamHello(uint8_t tries, uint32_t timeoutMs) {
    BeginRequest(LinkMode::Stream, {0x01});
    AppendRequest(reinterpret_cast<const uint8_t*>(kHelloText.data()), kHelloText.size());
    AppendRequest(std::array<uint8_t, 3>{2, 2, 3});  // version, compatible version, features
    return Transact(tries, timeoutMs);
}

bool PhoneLink::StreamNop() {
    BeginRequest(LinkMode::Stream, {0x09, 0x11});
    return Transact(1, 5000);
}

bool PhoneLink::StreamSecurityMode() {
    BeginRequest(LinkMode::Stream, {0x17, 0x01});
    if (!Transact(3, 2000)) {
        FailWith("Cannot go into security, Since %s");
        return false;
    }
    return true;
}

bool PhoneLink::StreamPartitionTable(const uint8_t* table, uint32_t length) {
    constexpr const char* kFailure = "Cannot download partition, Since %s";
    if (Refuses(length, kSideBufferSize, kFailure)) {
        return false;
    }
    BeginRequest(LinkMode::Stream, {0x19, 0x01});
    SetSide(table, length);
    if (!Transact(1, 100000)) {
        FailWith(kFailure);
        return false;
    }
    return true;
}

bool PhoneLink::StreamOpenMultiImage(uint8_t imageType, const uint8_t* header,
                                     uint32_t headerLength) {
    constexpr const char* kFailure = "Cannot open multi-image, Since %s";
    // Only the OEM boot loader and the modem software carry their header with the request.
    const bool withHeader = imageType == 4 || imageType == 5;
    if (withHeader && Refuses(headerLength, kSideBufferSize, kFailure)) {
        return false;
    }
    BeginRequest(LinkMode::Stream, {0x1B, imageType});
    if (withHeader) {
        SetSide(header, headerLength);
    }
    if (!Transact(2, 25000)) {
        FailWith(kFailure);
        return false;
    }
    return true;
}

bool PhoneLink::StreamWrite(const uint8_t* data, uint32_t address, uint32_t length) {
    constexpr const char* kFailure = "Write a Block of Data to Memory Failed, Since %s";
    if (Refuses(length, kMaxStreamBlock, kFailure)) {
        return false;
    }
    BeginRequest(LinkMode::Stream, {0x07});
    AppendRequest(Le32(address));
    AppendRequest(data, length);
    if (!StreamSend(kWriteWindowMs)) {
        FailWith(kFailure);
        return false;
    }
    return true;
}

bool PhoneLink::StreamClose() {
    BeginRequest(LinkMode::Stream, {0x15});
    return Transact(3, 20000);
}

bool PhoneLink::StreamReset() {
    BeginRequest(LinkMode::Stream, {0x0B});
    return Transact(3, 20000);
}

// Sends once and does not wait for this block's acknowledgement: whatever replies have queued up
// (also late ones of earlier blocks, kept by WriteKeepInput) are checked, and damaged or error
// replies fail. A window in which nothing at all arrived fails too: a programmer that went silent
// has not written the block, and counting it written would close an image with a hole in it.
bool PhoneLink::StreamSend(uint32_t windowMs) {
    BuildFrame();
    const uint32_t frameLength = static_cast<uint32_t>(frameLength_);
    const uint32_t written = port_.WriteKeepInput(frame_.data(), frameLength);
    portGone_ = written == 0;
    if (written < frameLength) {
        lastError_ = kCannotSendText;
        return false;
    }
    if (pacing_.mode == PacingMode::Design) {
        const SettledInput input = WaitForSettledInput(port_, clock_, kStreamPolls, windowMs);
        if (input.count == 0) {
            return Unacknowledged(input.elapsedMs);
        }
        lastError_ = FormatText("time is %d(ms)", static_cast<int>(input.elapsedMs));
        return CheckStreamInput(input.count, [this](uint8_t* buffer, uint32_t maxLength) {
            return port_.Read(buffer, maxLength);
        });
    }
    // Replies beyond the limit stay queued and are checked with the next block, and so does
    // whatever follows a closing flag: the reply is taken at its flag, with no quiet gap.
    const FramedReply reply = CollectFramedReply(
        port_, clock_, {true, kStreamPolls, 0, windowMs, kMaxStreamInput}, collected_);
    const size_t count = collected_.size();
    if (count == 0) {
        return Unacknowledged(reply.elapsedMs);
    }
    lastError_ = FormatText("time is %d(ms)", static_cast<int>(reply.elapsedMs));
    size_t taken = 0;
    return CheckStreamInput(static_cast<uint32_t>(count), [&](uint8_t* buffer, uint32_t maxLength) {
        const size_t part = std::min<size_t>(maxLength, count - taken);
        std::memcpy(buffer, collected_.data() + taken, part);
        taken += part;
        return static_cast<uint32_t>(part);
    });
}

bool PhoneLink::Unacknowledged(uint32_t elapsedMs) {
    lastError_ = FormatText("the Phone did not acknowledge the block within %d(ms)",
                            static_cast<int>(elapsedMs));
    return false;
}

// Reads in pieces that fit the reply buffer. Where a piece ends has no meaning: the stream is split
// on its flags as a whole.
template <typename Read>
bool PhoneLink::CheckStreamInput(uint32_t count, Read&& read) {
    uint32_t remaining = count;
    bool windowStart = true;
    while (remaining > 0) {
        const uint32_t got =
            read(reply_.data(), std::min(remaining, static_cast<uint32_t>(reply_.size())));
        if (got == 0) {
            break;
        }
        remaining -= got;
        for (uint32_t i = 0; i < got; ++i) {
            if (!TakeStreamByte(reply_[i], windowStart)) {
                ForgetStreamReply();
                return false;
            }
            windowStart = false;
        }
    }
    replyLength_ = 0;
    return true;
}

bool PhoneLink::TakeStreamByte(uint8_t byte, bool windowStart) {
    if (byte != kHdlcFlag) {
        // A window that begins inside a reply has lost that reply's opening flag.
        if (windowStart) {
            streamReplyOpen_ = true;
        }
        if (!streamReplyOpen_) {
            return true;  // outside every reply
        }
        if (streamReply_.size() == kMaxReply) {
            lastError_ = kTooLargeText;
            return false;
        }
        streamReply_.push_back(byte);
        return true;
    }
    if (!streamReplyOpen_) {
        streamReplyOpen_ = true;
        return true;
    }
    // A closing flag ends this reply and never opens the next one.
    streamReplyOpen_ = false;
    const bool accepted = CheckStreamReply();
    streamReply_.clear();
    return accepted;
}

bool PhoneLink::CheckStreamReply() {
    uint8_t* reply = streamReply_.data();
    const size_t n = Unstuff(reply, streamReply_.size(), reply);
    if (n < kMinReply) {
        lastError_ = kNoPayloadText;
        return false;
    }
    if (!HasGoodFcs(reply, n)) {
        lastError_ = kStreamCrcText;
        return false;
    }
    return CheckStreamPayload(reply, n - 2);
}

void PhoneLink::ForgetStreamReply() {
    streamReplyOpen_ = false;
    streamReply_.clear();
}

}  // namespace varnholt
