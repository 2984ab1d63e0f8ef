#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "link/flash_info.h"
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
    static constexpr size_t kReplyFieldsSize = 308;
    static constexpr size_t kMaxReply = 1024;
    static constexpr size_t kSideBufferSize = 1024;
    // Worst case: the whole request area and the FCS stuffed, plus two flags.
    static constexpr size_t kFrameBufferSize = 2 * (kRequestAreaSize + 2) + 2;

    PhoneLink(std::unique_ptr<SerialDevice> device, Clock& clock);
    virtual ~PhoneLink();
    PhoneLink(const PhoneLink&) = delete;
    PhoneLink& operator=(const PhoneLink&) = delete;

    SerialPort& Port() { return port_; }
    void SetServiceCode(const ServiceCode& code) { serviceCode_ = code; }

    // Engine.
    bool Transact(uint8_t tries, uint32_t timeoutMs);
    int32_t BuildFrame();
    bool ValidateReply();
    void ResetBuffers();
    void SetLastError(std::string_view text);
    const std::string& LastError() const { return lastError_; }
    LinkMode Mode() const { return mode_; }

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
    bool CheckCommunication();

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

    // The maker's subsystem requests, sent in Raw mode.
    bool DownloadCheck(const std::array<uint8_t, 128>& block, uint8_t subsystemId);
    bool SetDownMode(uint8_t value);
    bool SetAutorun(uint8_t value);

private:
    // Implemented with their command sets.
    void SerializeRequest();
    bool ParseReply();
    bool ParseDiagReply();
    bool ParseDloadReply();
    bool ParseStreamReply();
    bool StreamSend(uint32_t windowMs);
    // Formats a command's failure text around the current reason.
    void FailWith(const char* format);

    SerialPort port_;
    Clock& clock_;
    ServiceCode serviceCode_;
    std::array<uint8_t, kRequestAreaSize> request_{};
    std::array<uint8_t, kReplyFieldsSize> replyFields_{};
    int32_t frameLength_ = 0;
    std::array<uint8_t, kFrameBufferSize> frame_{};
    uint16_t replyLength_ = 0;
    // One more than the largest accepted reply: a reply without its opening flag gets one put in
    // front.
    std::array<uint8_t, kMaxReply + 1> reply_{};
    std::string lastError_;
    std::string message_;
    LinkMode mode_ = LinkMode::Diag;
    std::array<uint8_t, kSideBufferSize> side_{};
    int32_t sideLength_ = 0;
    uint16_t rawReplyLength_ = 0;
};

}  // namespace varnholt
