// The request engine's view of one reply, in every framed mode, against the reference decoder:
// a damaged frame must fail with the reason that names the damage, and an accepted one must leave
// exactly the payload that the reference sees.
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "answering_device.h"
#include "fuzz_input.h"
#include "link/link_texts.h"
#include "link/phone_link.h"
#include "reference_hdlc.h"

namespace varnholt::fuzz {
namespace {

// One request together with the mode its reply is judged by. Check uses the mode only to choose
// the rule for the verdict, so run must make a request that belongs to that mode; nothing else
// ties the two together.
struct Command {
    LinkMode mode;
    std::function<bool(PhoneLink&)> run;
};

// The input's first byte picks an entry modulo the 15 in the table, so 16 picks index 1,
// GetSwVersion. Adding or reordering entries changes which request a saved input runs. The values
// a request fills in are dropped; Check looks at its result, the error text and the reply buffer.
const std::array kCommands{
    Command{LinkMode::Diag,
            [](PhoneLink& l) {
                uint32_t esn = 0;
                return l.GetEsn(esn);
            }},
    Command{LinkMode::Diag,
            [](PhoneLink& l) {
                SwVersionText version{};
                return l.GetSwVersion(version);
            }},
    Command{LinkMode::Diag,
            [](PhoneLink& l) {
                BuildIdText id{};
                return l.GetExtBuildId(id);
            }},
    Command{LinkMode::Diag,
            [](PhoneLink& l) {
                NvData data{};
                uint16_t status = 0;
                return l.NvRead(0x0102, data, status);
            }},
    Command{LinkMode::Diag,
            [](PhoneLink& l) {
                NvData data{};
                uint16_t status = 0;
                return l.NvWrite(0x0102, data, status);
            }},
    Command{LinkMode::Diag, [](PhoneLink& l) { return l.PollReady(); }},
    Command{LinkMode::Diag, [](PhoneLink& l) { return l.SendSpc(); }},
    Command{LinkMode::Dload, [](PhoneLink& l) { return l.DloadNop(); }},
    Command{LinkMode::Dload,
            [](PhoneLink& l) {
                FlashInfo info{};
                return l.DloadGetFlashInfo(info);
            }},
    Command{LinkMode::Dload,
            [](PhoneLink& l) {
                const uint8_t block[4] = {1, 2, 3, 4};
                return l.DloadWrite(block, 0x00800000, sizeof block);
            }},
    Command{LinkMode::Stream, [](PhoneLink& l) { return l.StreamHello(); }},
    Command{LinkMode::Stream, [](PhoneLink& l) { return l.StreamNop(); }},
    Command{LinkMode::Stream, [](PhoneLink& l) { return l.StreamClose(); }},
    // The maker's requests read the raw reply themselves: no reference, only a safe parse.
    Command{LinkMode::Raw, [](PhoneLink& l) { return l.SetAutorun(1); }},
    Command{LinkMode::Raw,
            [](PhoneLink& l) {
                const std::array<uint8_t, 128> block{};
                return l.DownloadCheck(block, 0xA3);
            }},
};

// A partial match is enough, so the link's error may say more around the reason. An empty reason
// matches every text.
bool Mentions(const std::string& text, const char* reason) {
    return text.find(reason) != std::string::npos;
}

const char* ReasonFor(FrameVerdict verdict) {
    switch (verdict) {
        case FrameVerdict::NoEndFlag:
            return kNoEndFlagText;
        case FrameVerdict::NoPayload:
            return kNoPayloadText;
        case FrameVerdict::WrongCrc:
            return kWrongCrcText;
        case FrameVerdict::Good:
            break;
    }
    // Only Good gets here. Check must not ask for it, as Mentions would find the empty text in
    // whatever error the link gave.
    return "";
}

void Check(const Command& command, const std::vector<uint8_t>& reply) {
    VirtualClock clock;
    auto device =
        std::make_unique<AnsweringDevice>(clock, std::vector<AnsweringDevice::Piece>{{5, reply}});
    // Taken before the move leaves device null: the link owns the modem from then on, and the DIAG
    // test below still needs its first write.
    AnsweringDevice& modem = *device;
    PhoneLink link(std::move(device), clock);
    link.Port().Open(3, 115200, 8, 1);
    const bool accepted = command.run(link);
    const std::string& reason = link.LastError();

    // Returning on an empty reply also keeps reply[0] below within bounds.
    if (command.mode == LinkMode::Raw || reply.empty()) {
        return;
    }
    // Size is judged first: an oversized reply must be refused as too large, whatever its framing
    // would decode to.
    if (reply.size() > PhoneLink::kMaxReply) {
        Require(!accepted && Mentions(reason, kTooLargeText));
        return;
    }
    // A DIAG reply that does not repeat the request's code is an error reply, judged unframed.
    if (command.mode == LinkMode::Diag && reply[0] != modem.FirstWrite().at(0)) {
        // Only the refusal is required here, with no particular reason.
        Require(!accepted);
        return;
    }
    // Raw has already returned, so the flag is true for just Dload and Stream.
    const DecodedReply expected = ReferenceDecodeReply(reply, command.mode != LinkMode::Diag);
    if (expected.verdict != FrameVerdict::Good) {
        Require(!accepted && Mentions(reason, ReasonFor(expected.verdict)));
        return;
    }
    if (accepted) {
        // The link's length counts two bytes more than the reference payload: 10 payload bytes
        // must give 12. Those last two are not compared.
        Require(link.ReplyLength() == expected.payload.size() + 2);
        Require(std::memcmp(link.ReplyBuffer(), expected.payload.data(), expected.payload.size()) ==
                0);
        return;
    }
    // Refused for what the reply says, never for its framing.
    for (const char* framing : {kNoEndFlagText, kNoPayloadText, kWrongCrcText, kTooLargeText}) {
        // Too large is ruled out as well, because the length was held to kMaxReply above.
        Require(!Mentions(reason, framing));
    }
}

}  // namespace
}  // namespace varnholt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnholt::fuzz;
    FuzzInput input(data, size);
    // An empty input reads as byte 0 and runs GetEsn with no reply. This byte must be taken before
    // Rest, or it would become part of the reply.
    const Command& command = kCommands[input.Byte() % kCommands.size()];
    Check(command, input.Rest());
    return 0;
}
