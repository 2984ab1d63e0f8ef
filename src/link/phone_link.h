#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/flash_info.h"
#include "link/pacing.h"
#include "link/serial_port.h"
#include "link/service_code.h"
#include "platform/clock.h"

namespace varnholt {

enum class LinkMode : int32_t { Diag = 0, Dload = 1, Stream = 2, Raw = 3 };

using NvData = std::array<uint8_t, 128>;
using BuildIdText = std::array<char, 256>;
using SwVersionText = std::array<char, 84>;

// The line's diagnostic-port link: one framed request/response engine for DIAG, DLOAD, the
// streaming download protocol and the maker's subsystem requests. Every command returns true or
// false and leaves the reason in LastError().
class PhoneLink {
  public:
    static constexpr size_t kRequestAreaSize = 1040;
    static constexpr size_t kMaxReply = 1024;
    static constexpr size_t kSideBufferSize = 1024;
    // Largest data of one streaming write, and of one DLOAD write (its 7 header bytes and the
    // data fill the request area).
    static constexpr size_t kMaxStreamBlock = 1024;
    static constexpr size_t kMaxDloadBlock = kRequestAreaSize - 7;
    // Worst case: the whole request area and the FCS stuffed, plus two flags.
    static constexpr size_t kFrameBufferSize = 2 * (kRequestAreaSize + 2) + 2;
    static_assert(kFrameBufferSize >= 2 * (1 + 4 + kMaxStreamBlock + 2) + 2,
                  "a fully stuffed streaming write must fit the frame buffer");

    PhoneLink(std::unique_ptr<SerialDevice> device, Clock& clock);
    virtual ~PhoneLink();
    PhoneLink(const PhoneLink&) = delete;
    PhoneLink& operator=(const PhoneLink&) = delete;

    SerialPort& Port() { return port_; }
    void SetServiceCode(const ServiceCode& code) { serviceCode_ = code; }
    // The process's pacing (VARNHOLT_PACING) unless set otherwise.
    void SetPacing(const Pacing& pacing) { pacing_ = pacing; }
    const Pacing& GetPacing() const { return pacing_; }

    // Engine.
    bool Transact(uint8_t tries, uint32_t timeoutMs);
    int32_t BuildFrame();
    bool ValidateReply();
    void ResetBuffers();
    void SetLastError(std::string_view text);
    const std::string& LastError() const { return lastError_; }
    LinkMode Mode() const { return mode_; }
    // The last attempt could not send a single byte: the port is closed or its device is gone
    // (a modem unplugged or restarting).
    bool PortGone() const { return portGone_; }

    // Frame and reply as they stand, for Raw-mode callers and tests.
    const uint8_t* FrameBuffer() const { return frame_.data(); }
    int32_t FrameLength() const { return frameLength_; }
    const uint8_t* ReplyBuffer() const { return reply_.data(); }
    uint16_t ReplyLength() const { return replyLength_; }

    // DIAG.
    bool GetEsn(uint32_t& esn);
    bool GetSwVersion(SwVersionText& version);
    bool GetExtBuildId(BuildIdText& buildId);
    bool NvRead(uint16_t item, NvData& data, uint16_t& status);
    bool NvWrite(uint16_t item, const NvData& data, uint16_t& status);
    bool SetOffline();
    bool ResetPhone();
    bool SetOnline();
    bool SwitchToDownloader();
    bool SendCode5C();
    bool SendSpc();
    bool PollReady();
    bool SwitchPortToDiag();
    // Whether the modem answers its ESN request, switching a port that speaks AT to DIAG first
    // if need be; the ESN it answered with, 0 when the switch alone answered.
    bool CheckCommunication(uint32_t& esn);
    bool CheckCommunication() {
        uint32_t esn = 0;
        return CheckCommunication(esn);
    }

    // DLOAD.
    bool DloadWrite(const uint8_t* data, uint32_t address, uint16_t length);
    bool DloadGo(uint16_t segment, uint16_t offset);
    bool DloadNop();
    bool DloadReset();
    bool DloadGetFlashInfo(FlashInfo& info);

    // Streaming download protocol.
    bool StreamHello();
    bool StreamNop();
    bool StreamSecurityMode();
    bool StreamPartitionTable(const uint8_t* table, uint32_t length);
    bool StreamOpenMultiImage(uint8_t imageType, const uint8_t* header, uint32_t headerLength);
    bool StreamWrite(const uint8_t* data, uint32_t address, uint32_t length);
    bool StreamClose();
    bool StreamReset();

    // Asking a modem that is silent to DIAG whether it runs the boot loader or the flash
    // programmer: the no-operation within a time-out of the caller's, and the greeting, which
    // here counts only when the programmer's hello reply comes back (a modem that answers it
    // with anything else speaks another protocol). A search round asks briefly; the commands'
    // own ladders are the patient way.
    static constexpr uint32_t kDloadNopMs = 20000;
    static constexpr uint8_t kHelloTries = 3;
    static constexpr uint32_t kHelloMs = 5000;
    static constexpr uint32_t kBriefAskMs = 1000;
    bool DloadNopWithin(uint32_t timeoutMs);
    bool StreamHelloAnswered(uint8_t tries, uint32_t timeoutMs);

    // The maker's subsystem requests, sent in Raw mode.
    bool DownloadCheck(const std::array<uint8_t, 128>& block, uint8_t subsystemId);
    bool SetDownMode(uint8_t value);
    bool SetAutorun(uint8_t value);

  private:
    // A command code and the two FCS bytes: anything shorter carries no payload to judge.
    static constexpr size_t kMinReply = 3;

    // Starts a command: fresh buffers, the mode and the first request bytes.
    void BeginRequest(LinkMode mode, std::initializer_list<uint8_t> head);
    // Callers keep requestLength_ + sideLength_ within kRequestAreaSize, so that every frame fits.
    void AppendRequest(const uint8_t* data, size_t length);
    template <size_t N>
    void AppendRequest(const std::array<uint8_t, N>& bytes) {
        AppendRequest(bytes.data(), N);
    }
    void SetSide(const uint8_t* data, size_t length);
    // Refuses a command whose data would not fit its request; false with the command's text.
    bool Refuses(size_t length, size_t limit, const char* failure);

    bool Attempt(uint32_t timeoutMs);
    // Collects a reply to a request into the reply buffer; false with the reason when too large.
    bool ReceiveReply(uint32_t timeoutMs);
    uint32_t PollIntervalMs() const;
    bool NvRequest() const;
    bool ParseReply();
    bool ParseDiagReply();
    bool ParseDloadReply();
    bool ParseStreamReply();
    // Judges one checked streaming reply by its payload; false for an error reply.
    bool CheckStreamPayload(const uint8_t* payload, size_t length);
    // Payload bytes of the validated reply, FCS excluded.
    size_t PayloadLength() const { return replyLength_ >= 2 ? replyLength_ - 2u : 0; }
    // False, with a reason, when the validated reply is too short for the fields read from it.
    bool ReplyHolds(size_t bytes);
    // False, with a reason, when an NV reply names another item than its request.
    bool ReplyIsForRequestedItem();
    bool SendStreamHello(uint8_t tries, uint32_t timeoutMs);
    bool StreamSend(uint32_t windowMs);
    bool Unacknowledged(uint32_t elapsedMs);
    // Checks count bytes of streaming replies, taken in pieces that fit the reply buffer from
    // read(buffer, maxLength).
    template <typename Read>
    bool CheckStreamInput(uint32_t count, Read&& read);
    // Splits the streaming replies on their flags one byte at a time; a reply still open when a
    // window ends is completed by the next write's window. False for a damaged or error reply.
    bool TakeStreamByte(uint8_t byte, bool windowStart);
    // Judges the reply between two flags in streamReply_.
    bool CheckStreamReply();
    // Drops a reply that is still open: its bytes are gone from the port or judged already.
    void ForgetStreamReply();
    // Asks for an identification text: the reply's characters from start, up to a zero and at
    // most limit of them, into out (limit + 1 bytes, zeroed first).
    bool GetIdentText(uint8_t code, size_t start, size_t limit, char* out);
    void BeginNvRequest(uint8_t code, uint16_t item, const NvData& data);
    bool SendModeChange(uint16_t mode, uint32_t timeoutMs, const char* failure);
    bool ReplyBegins(std::initializer_list<uint8_t> bytes) const;
    bool SendVendorRequest(std::initializer_list<uint8_t> head, const uint8_t* data, size_t length,
                           uint8_t tries, const char* failure);
    // Stores a command's failure message; FailWith formats it around the current reason.
    void Fail(std::string text);
    void FailWith(const char* format);

    SerialPort port_;
    Clock& clock_;
    ServiceCode serviceCode_;
    Pacing pacing_ = ProcessPacing();
    // The fast pacing's received bytes; kept to keep its capacity.
    std::vector<uint8_t> collected_;
    // The streaming reply that has its opening flag and waits for its closing one.
    std::vector<uint8_t> streamReply_;
    bool streamReplyOpen_ = false;
    // Byte 0 the command code, then its parameters in wire order.
    std::array<uint8_t, kRequestAreaSize> request_{};
    size_t requestLength_ = 0;
    int32_t frameLength_ = 0;
    std::array<uint8_t, kFrameBufferSize> frame_{};
    uint16_t replyLength_ = 0;
    std::array<uint8_t, kMaxReply> reply_{};
    std::string lastError_;
    std::string message_;
    LinkMode mode_ = LinkMode::Diag;
    bool portGone_ = false;
    // Partition table or image header, sent after the request bytes.
    std::array<uint8_t, kSideBufferSize> side_{};
    int32_t sideLength_ = 0;
};

}  // namespace varnholt
