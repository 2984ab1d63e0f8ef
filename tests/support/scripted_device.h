#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/serial_device.h"
#include "platform/virtual_clock.h"

namespace varnholt {

using Bytes = std::vector<uint8_t>;

// The test's side of an in-process serial device. The code under test owns the device (MakeDevice);
// the test keeps the peer to script what arrives and when, on the virtual clock, and to see what
// was written.
class ScriptedPeer : public std::enable_shared_from_this<ScriptedPeer> {
  public:
    struct WriteRecord {
        Bytes bytes;
        SerialDevice::Purge purge;
        uint64_t atMs;
    };
    struct Reply {
        uint64_t delayMs;  // after the write that caused it
        Bytes bytes;
    };
    // Called after every write with the bytes written; its replies are queued.
    using Responder = std::function<std::vector<Reply>(const Bytes& written)>;

    // Create with std::make_shared: every device keeps its peer alive.
    explicit ScriptedPeer(VirtualClock& clock) : clock_(clock) {}

    // Several devices may share one peer (a port reopened through another device); all see the
    // same queue.
    std::unique_ptr<SerialDevice> MakeDevice();

    // Bytes become visible to BytesAvailable/Read delayMs from now.
    void Queue(Bytes bytes, uint64_t delayMs = 0);
    void SetResponder(Responder responder);
    // Only these port numbers open; by default every number does.
    void SetExistingPorts(std::set<int> ports);
    void FailOpens(int count);
    // The next count writes report only `written` bytes (nothing reaches the peer's responder).
    void ShortenWrites(int count, uint32_t written);

    std::vector<WriteRecord> Writes() const;
    // Bytes visible now and not yet read.
    size_t Pending() const;
    std::optional<int> OpenPort() const;
    int OpenCount() const;

  private:
    friend class ScriptedDevice;
    struct Arrival {
        uint64_t atMs;
        Bytes bytes;
    };

    bool Open(int portNumber);
    void Close();
    uint32_t Write(const uint8_t* data, uint32_t length, SerialDevice::Purge purge);
    uint32_t BytesAvailable();
    uint32_t Read(uint8_t* buffer, uint32_t maxLength);
    bool WaitForInput(Clock& clock, uint32_t timeoutMs);
    void QueueLocked(Bytes bytes, uint64_t atMs);
    size_t VisibleLocked(uint64_t now) const;

    VirtualClock& clock_;
    mutable std::mutex mutex_;
    std::deque<Arrival> arrivals_;  // in time order; the front may be partly read
    Responder responder_;
    std::optional<std::set<int>> existingPorts_;
    int failOpens_ = 0;
    int shortWrites_ = 0;
    uint32_t shortWriteLength_ = 0;
    std::vector<WriteRecord> writes_;
    std::optional<int> openPort_;
    int openCount_ = 0;
};

// Every device it makes talks to the same peer.
class ScriptedDeviceFactory : public SerialDeviceFactory {
  public:
    explicit ScriptedDeviceFactory(std::shared_ptr<ScriptedPeer> peer) : peer_(std::move(peer)) {}
    std::unique_ptr<SerialDevice> Create() override { return peer_->MakeDevice(); }

  private:
    std::shared_ptr<ScriptedPeer> peer_;
};

}  // namespace varnholt
