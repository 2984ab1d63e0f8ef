// The replies a stream write finds in its window, against the reference splitter: the verdict
// must not depend on where the port's reads cut the stream. A second mode lets the replies
// arrive in timed pieces over several writes, where only a safe parse is asked for.
#include <cstdlib>
#include <memory>

#include "answering_device.h"
#include "fuzz_input.h"
#include "link/link_texts.h"
#include "link/phone_link.h"
#include "link/stream_error_text.h"
#include "reference_hdlc.h"

namespace varnholt::fuzz {
namespace {

constexpr uint8_t kErrorReply = 0x0D;
// Longer replies than the engine can hold, closed or not, are only asked not to crash it.
constexpr size_t kLongestJudgedReply = 1000;

bool Mentions(const std::string& text, const char* reason) {
    return text.find(reason) != std::string::npos;
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                 static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// What the first failing reply says, or the empty text when every reply is accepted; false
// when some reply is too long to judge.
bool ExpectedFailure(const std::vector<uint8_t>& received, std::string& failure) {
    failure.clear();
    // A programmer that sent nothing in the window has not written the block.
    if (received.empty()) {
        failure = "did not acknowledge the block";
        return true;
    }
    size_t unclosed = 0;
    const std::vector<std::vector<uint8_t>> replies = ReferenceSplitStream(received, unclosed);
    // The engine refuses a reply still open beyond what it can hold, as too large.
    if (unclosed > kLongestJudgedReply) {
        return false;
    }
    for (const std::vector<uint8_t>& inside : replies) {
        if (inside.size() > kLongestJudgedReply) {
            return false;
        }
        const DecodedReply reply = ReferenceDecodeInside(inside);
        if (reply.verdict == FrameVerdict::NoPayload) {
            failure = kNoPayloadText;
        } else if (reply.verdict == FrameVerdict::WrongCrc) {
            failure = kStreamCrcText;
        } else if (reply.payload[0] == kErrorReply) {
            failure = StreamErrorText(reply.payload.size() >= 5 ? Le32(reply.payload, 1) : 0);
        }
        if (!failure.empty()) {
            return true;
        }
    }
    return true;
}

void CheckOneWindow(const std::vector<uint8_t>& received) {
    VirtualClock clock;
    auto device = std::make_unique<AnsweringDevice>(clock, std::vector<AnsweringDevice::Piece>{});
    device->Preload(received);
    PhoneLink link(std::move(device), clock);
    link.Port().Open(3, 115200, 8, 1);
    const uint8_t block[16] = {};
    const bool accepted = link.StreamWrite(block, 0x1000, sizeof block);

    std::string failure;
    if (!ExpectedFailure(received, failure)) {
        return;
    }
    if (failure.empty()) {
        Require(accepted);
    } else {
        Require(!accepted && Mentions(link.LastError(), failure.c_str()));
    }
}

void RunTimedPieces(FuzzInput& input) {
    std::vector<AnsweringDevice::Piece> pieces;
    while (input.Left() > 0 && pieces.size() < 8) {
        const uint32_t delayMs = input.Byte() * 16u;
        pieces.push_back({delayMs, input.Bytes(input.Byte() * 8u + 1)});
    }
    VirtualClock clock;
    PhoneLink link(std::make_unique<AnsweringDevice>(clock, pieces), clock);
    link.Port().Open(3, 115200, 8, 1);
    const uint8_t block[PhoneLink::kMaxStreamBlock] = {};
    for (int write = 0; write < 3; ++write) {
        link.StreamWrite(block, 0x1000 + write * sizeof block, sizeof block);
    }
}

}  // namespace
}  // namespace varnholt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnholt::fuzz;
    FuzzInput input(data, size);
    if (input.Byte() % 2 == 0) {
        CheckOneWindow(input.Rest());
    } else {
        RunTimedPieces(input);
    }
    return 0;
}
