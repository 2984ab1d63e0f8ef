/*
 * Carries a request to the phone and brings back a checked reply. BeginRequest clears the buffers,
 * AppendRequest and SetSide fill them, and Transact frames the result and repeats Attempt until
 * one succeeds or the tries run out. Attempt writes, receives and validates, ending in the parser
 * for the current mode. Request, frame, reply and error text are members shared by these steps, so
 * only one exchange can be under way, and a reply must be read before the next one starts.
 */
#include "link/phone_link.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "link/byte_order.h"
#include "link/diag_error_text.h"
#include "link/fcs.h"
#include "link/format_text.h"
#include "link/framed_reply_wait.h"
#include "link/hdlc.h"
#include "link/link_texts.h"
#include "link/settled_input.h"

namespace varnholt {
PhoneLink::PhoneLink(std::unique_ptr<SerialDevice> device, Clock& clock)
    : port_(std::move(device)), clock_(clock) {
    ResetBuffers();
}

PhoneLink::~PhoneLink() {
    port_.Close();
}

// Leaves lastError_ alone, so the reason for an earlier failure outlives the start of a new
// request, while message_ does not.
void PhoneLink::ResetBuffers() {
    message_.clear();
    side_.fill(0);
    sideLength_ = 0;
    replyLength_ = 0;
    reply_.fill(0);
    frameLength_ = 0;
    frame_.fill(0);
}

void PhoneLink::SetLastError(std::string_view text) {
    lastError_ = text;
}

// Must come first for each request: it also drops the side data, so a SetSide call made before it
// is lost.
void PhoneLink::BeginRequest(LinkMode mode, std::initializer_list<uint8_t> head) {
    ResetBuffers();
    mode_ = mode;
    request_.fill(0);
    requestLength_ = 0;
    AppendRequest(head.begin(), head.size());
}

// Adds to the end without checking the room left; callers with data of variable length call
// Refuses first.
void PhoneLink::AppendRequest(const uint8_t* data, size_t length) {
    std::memcpy(request_.data() + requestLength_, data, length);
    requestLength_ += length;
}

void PhoneLink::SetSide(const uint8_t* data, size_t length) {
    std::memcpy(side_.data(), data, length);
    sideLength_ = static_cast<int32_t>(length);
}

// Returns true, with the failure text already set, when the data is too long. A length equal to
// the limit is accepted.
bool PhoneLink::Refuses(size_t length, size_t limit, const char* failure) {
    if (length <= limit) {
        return false;
    }
    lastError_ = FormatText("the data of %u bytes is larger than the %u bytes a request can carry",
                            static_cast<unsigned>(length), static_cast<unsigned>(limit));
    FailWith(failure);
    return true;
}

// Stores the text in both members, so a caller that wraps lastError_ again quotes the whole
// message.
void PhoneLink::Fail(std::string text) {
    message_ = std::move(text);
    lastError_ = message_;
}

void PhoneLink::FailWith(const char* format) {
    Fail(FormatText(format, lastError_.c_str()));
}

// Request and side data form one payload under one FCS. The FCS is computed before stuffing and is
// then stuffed itself, since its bytes can also equal a flag or escape. In DIAG mode the one-byte
// request 01 becomes 01 F1 E1 7E; DLOAD and streaming frames get a flag in front as well. In the
// worst case stuffing doubles everything but the flags, and frame_ must have room for that.
int32_t PhoneLink::BuildFrame() {
    const size_t side = static_cast<size_t>(sideLength_);
    uint16_t fcs = FcsUpdate(kFcsInitial, request_.data(), requestLength_);
    fcs = static_cast<uint16_t>(~FcsUpdate(fcs, side_.data(), side));
    const std::array<uint8_t, 2> fcsBytes = Le16(fcs);

    size_t n = 0;
    if (mode_ == LinkMode::Dload || mode_ == LinkMode::Stream) {
        frame_[n++] = kHdlcFlag;
    }
    n += Stuff(request_.data(), requestLength_, frame_.data() + n);
    n += Stuff(side_.data(), side, frame_.data() + n);
    n += Stuff(fcsBytes.data(), fcsBytes.size(), frame_.data() + n);
    frame_[n++] = kHdlcFlag;
    frameLength_ = static_cast<int32_t>(n);
    return frameLength_;
}

// The frame is built once and sent unchanged on each try. The time-out applies to each attempt, so
// 3 tries of 2000 ms can take about 6 seconds. After a failure lastError_ holds the last attempt's
// reason.
bool PhoneLink::Transact(uint8_t tries, uint32_t timeoutMs) {
    BuildFrame();
    for (uint8_t attempt = 0; attempt < tries; ++attempt) {
        if (Attempt(timeoutMs)) {
            return true;
        }
    }
    return false;
}

bool PhoneLink::Attempt(uint32_t timeoutMs) {
    const uint32_t frameLength = static_cast<uint32_t>(frameLength_);
    // The write discards unread input, and with it the rest of any open streaming reply.
    ForgetStreamReply();
    const uint32_t written = port_.Write(frame_.data(), frameLength);
    // Only a write that sent nothing marks the port as gone; a partial write just fails the
    // attempt.
    portGone_ = written == 0;
    if (written < frameLength) {
        lastError_ = kCannotSendText;
        return false;
    }
    if (!ReceiveReply(timeoutMs)) {
        lastError_ = kTooLargeText;
        return false;
    }
    if (replyLength_ == 0) {
        lastError_ = kCannotReceiveText;
        return false;
    }
    switch (mode_) {
        case LinkMode::Raw:
            return true;
        case LinkMode::Diag:
            // A DIAG answer repeats the request's code. Another first byte is taken as an error
            // code and put into words here, before the flag and FCS are looked at.
            if (reply_[0] != request_[0]) {
                lastError_ = DiagErrorReplyText(reply_[0]);
                return false;
            }
            return ValidateReply();
        case LinkMode::Dload:
        case LinkMode::Stream:
            break;
    }
    return ValidateReply();
}

// False means only that the reply was too large. Silence until the time-out is not an error here;
// Attempt recognizes it by a replyLength_ of 0.
bool PhoneLink::ReceiveReply(uint32_t timeoutMs) {
    const SettlePolls polls{0, PollIntervalMs()};
    // Raw replies are the caller's to judge: no flag says where they end.
    if (pacing_.mode == PacingMode::Design || mode_ == LinkMode::Raw) {
        const SettledInput input = WaitForSettledInput(port_, clock_, polls, timeoutMs);
        if (input.count > kMaxReply) {
            return false;
        }
        replyLength_ = static_cast<uint16_t>(port_.Read(reply_.data(), input.count));
        return true;
    }
    const bool opensWithFlag = mode_ == LinkMode::Dload || mode_ == LinkMode::Stream;
    // An NV reply names its item, and a reply for another item is a failed attempt: it is taken
    // at its closing flag, with no quiet gap, as a stream block's reply is.
    const uint32_t quietGapMs = NvRequest() ? 0 : pacing_.quietGapMs;
    const FramedReply reply = CollectFramedReply(
        port_, clock_, {opensWithFlag, polls, quietGapMs, timeoutMs, kMaxReply}, collected_);
    if (reply.tooLarge) {
        return false;
    }
    // A retry does not clear reply_, so bytes beyond replyLength_ may come from an earlier
    // attempt. Check lengths with ReplyHolds before reading at an offset.
    std::copy(collected_.begin(), collected_.end(), reply_.begin());
    replyLength_ = static_cast<uint16_t>(collected_.size());
    return true;
}

uint32_t PhoneLink::PollIntervalMs() const {
    // NV items take the modem longer; a 10 ms pause could split their replies.
    return NvRequest() ? 30 : 10;
}

bool PhoneLink::NvRequest() const {
    // The same codes as kNvReadCode and kNvWriteCode in diag_commands.cpp; change them together.
    return mode_ == LinkMode::Diag && (request_[0] == 0x26 || request_[0] == 0x27);
}

bool PhoneLink::ValidateReply() {
    // The closing flag is judged before unstuffing: an escaped 7E in the data is no flag.
    if (replyLength_ == 0 || reply_[replyLength_ - 1] != kHdlcFlag) {
        lastError_ = kNoEndFlagText;
        return false;
    }
    // DLOAD and streaming replies open with a flag, which may be lost; DIAG replies have none.
    const bool framed = mode_ == LinkMode::Dload || mode_ == LinkMode::Stream;
    const size_t start = framed && reply_[0] == kHdlcFlag ? 1 : 0;
    // Keeps the range from turning negative when a framed reply is a single flag: start is 1 and
    // end would be 0.
    const size_t end = std::max<size_t>(start, replyLength_ - 1u);
    // Unstuffs in place and moves the data over an opening flag: 7E 02 6A D3 7E leaves 02 6A D3, a
    // length of 3 that still includes the two FCS bytes.
    replyLength_ =
        static_cast<uint16_t>(Unstuff(reply_.data() + start, end - start, reply_.data()));
    if (replyLength_ < kMinReply) {
        lastError_ = kNoPayloadText;
        return false;
    }
    if (!HasGoodFcs(reply_.data(), replyLength_)) {
        lastError_ = kWrongCrcText;
        return false;
    }
    return ParseReply();
}

// A false result from a parser fails the attempt like a damaged frame does, so the request is sent
// again while tries remain.
bool PhoneLink::ParseReply() {
    switch (mode_) {
        case LinkMode::Diag:
            return ParseDiagReply();
        case LinkMode::Dload:
            return ParseDloadReply();
        case LinkMode::Stream:
            return ParseStreamReply();
        case LinkMode::Raw:
            break;
    }
    return true;
}

// Counts payload bytes, including the code byte, so reading reply_[4] needs ReplyHolds(5).
bool PhoneLink::ReplyHolds(size_t bytes) {
    if (PayloadLength() >= bytes) {
        return true;
    }
    lastError_ = FormatText("the Received Data is Too Short: %u bytes where %u are needed",
                            static_cast<unsigned>(PayloadLength()), static_cast<unsigned>(bytes));
    return false;
}

}  // namespace varnholt
