/*
 * Simulates a serial port in memory, with time taken from a clock that the test controls. Devices
 * only forward to their shared peer, which holds a time-ordered queue of arrivals; bytes count as
 * readable once their due time is reached. A write is recorded and may trigger the responder,
 * whose replies join the same queue. Clock calls are made without holding the peer's mutex, so the
 * two never depend on each other's locking. Methods ending in Locked expect the caller to hold it.
 */
#include "support/scripted_device.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace varnholt {

class ScriptedDevice : public SerialDevice {
  public:
    explicit ScriptedDevice(std::shared_ptr<ScriptedPeer> peer) : peer_(std::move(peer)) {}

    // Only the port number matters to the peer; the other settings are ignored.
    bool Open(int portNumber, int, int, int) override { return peer_->Open(portNumber); }
    void Close() override { peer_->Close(); }
    uint32_t Write(const uint8_t* data, uint32_t length, Purge purge) override {
        return peer_->Write(data, length, purge);
    }
    uint32_t BytesAvailable() override { return peer_->BytesAvailable(); }
    uint32_t Read(uint8_t* buffer, uint32_t maxLength) override {
        return peer_->Read(buffer, maxLength);
    }
    bool WaitForInput(Clock& clock, uint32_t timeoutMs) override {
        return peer_->WaitForInput(clock, timeoutMs);
    }

  private:
    std::shared_ptr<ScriptedPeer> peer_;
};

std::unique_ptr<SerialDevice> ScriptedPeer::MakeDevice() {
    // shared_from_this throws std::bad_weak_ptr unless a shared_ptr already owns the peer.
    return std::make_unique<ScriptedDevice>(shared_from_this());
}

void ScriptedPeer::Queue(Bytes bytes, uint64_t delayMs) {
    uint64_t at = clock_.Now() + delayMs;
    std::lock_guard lock(mutex_);
    QueueLocked(std::move(bytes), at);
}

void ScriptedPeer::SetResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void ScriptedPeer::SetExistingPorts(std::set<int> ports) {
    std::lock_guard lock(mutex_);
    // An empty set makes every open fail, unlike never calling this, which lets every number open.
    existingPorts_ = std::move(ports);
}

void ScriptedPeer::FailOpens(int count) {
    std::lock_guard lock(mutex_);
    failOpens_ = count;
}

void ScriptedPeer::ShortenWrites(int count, uint32_t written) {
    std::lock_guard lock(mutex_);
    shortWrites_ = count;
    shortWriteLength_ = written;
}

std::vector<ScriptedPeer::WriteRecord> ScriptedPeer::Writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

size_t ScriptedPeer::Pending() const {
    uint64_t now = clock_.Now();
    std::lock_guard lock(mutex_);
    return VisibleLocked(now);
}

std::optional<int> ScriptedPeer::OpenPort() const {
    std::lock_guard lock(mutex_);
    return openPort_;
}

int ScriptedPeer::OpenCount() const {
    std::lock_guard lock(mutex_);
    return openCount_;
}

bool ScriptedPeer::Open(int portNumber) {
    std::lock_guard lock(mutex_);
    // A scripted failure is used up before the port number is looked at, so opening a port that
    // does not exist also consumes one. Failed opens change neither the open port nor the count.
    if (failOpens_ > 0) {
        --failOpens_;
        return false;
    }
    if (existingPorts_ && !existingPorts_->contains(portNumber)) {
        return false;
    }
    openPort_ = portNumber;
    ++openCount_;
    return true;
}

void ScriptedPeer::Close() {
    std::lock_guard lock(mutex_);
    // Arrivals stay queued, so bytes not yet read are still there after a reopen.
    openPort_.reset();
}

uint32_t ScriptedPeer::Write(const uint8_t* data, uint32_t length, SerialDevice::Purge purge) {
    // One time serves the purge, the record and the replies: a reply with a delay of 50 to a write
    // at 100 is due at 150.
    uint64_t now = clock_.Now();
    Bytes written(data, data + length);
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        if (purge == SerialDevice::Purge::InputAndOutput) {
            // A real purge drops what has arrived; bytes still on the wire arrive afterwards.
            while (!arrivals_.empty() && arrivals_.front().atMs <= now) {
                arrivals_.pop_front();
            }
        }
        // The record holds all the bytes passed in, even when the write is then reported as short.
        writes_.push_back({written, purge, now});
        if (shortWrites_ > 0) {
            --shortWrites_;
            // Capped at length, so a short write never reports more than was asked for.
            return std::min(shortWriteLength_, length);
        }
        responder = responder_;
    }
    if (responder) {
        // Runs on a copy and without the mutex, so the responder may itself call Queue or
        // SetResponder; holding the lock here would deadlock.
        std::vector<Reply> replies = responder(written);
        std::lock_guard lock(mutex_);
        for (Reply& reply : replies) {
            QueueLocked(std::move(reply.bytes), now + reply.delayMs);
        }
    }
    return length;
}

uint32_t ScriptedPeer::BytesAvailable() {
    uint64_t now = clock_.Now();
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(VisibleLocked(now));
}

uint32_t ScriptedPeer::Read(uint8_t* buffer, uint32_t maxLength) {
    uint64_t now = clock_.Now();
    std::lock_guard lock(mutex_);
    uint32_t count = 0;
    // One read can span several arrivals: with 3 and 5 bytes due and room for 4, it takes all 3
    // and then 1, leaving 4 at the front. It never waits, and returns 0 when nothing is due.
    while (count < maxLength && !arrivals_.empty() && arrivals_.front().atMs <= now) {
        Bytes& front = arrivals_.front().bytes;
        size_t take = std::min<size_t>(maxLength - count, front.size());
        std::memcpy(buffer + count, front.data(), take);
        count += static_cast<uint32_t>(take);
        front.erase(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(take));
        if (front.empty()) {
            arrivals_.pop_front();
        }
    }
    return count;
}

// Sleeps to the next arrival, or the whole time-out when none is queued.
bool ScriptedPeer::WaitForInput(Clock& clock, uint32_t timeoutMs) {
    const uint64_t now = clock_.Now();
    uint64_t sleepMs = timeoutMs;
    {
        std::lock_guard lock(mutex_);
        if (!arrivals_.empty()) {
            if (arrivals_.front().atMs <= now) {
                return true;
            }
            // With a time-out of 500 and the next arrival 120 away, it sleeps 120. The result
            // never exceeds timeoutMs, so the cast below loses nothing.
            sleepMs = std::min<uint64_t>(sleepMs, arrivals_.front().atMs - now);
        }
    }
    // The clock passed in must advance the same time as clock_, because BytesAvailable judges
    // arrivals by clock_.
    clock.Sleep(static_cast<uint32_t>(sleepMs));
    return BytesAvailable() > 0;
}

void ScriptedPeer::QueueLocked(Bytes bytes, uint64_t atMs) {
    // An empty arrival would make WaitForInput report input when there is nothing to read.
    if (bytes.empty()) {
        return;
    }
    // Keep time order; bytes due at the same time keep the order they were queued in.
    auto later = std::upper_bound(arrivals_.begin(), arrivals_.end(), atMs,
                                  [](uint64_t at, const Arrival& a) { return at < a.atMs; });
    arrivals_.insert(later, Arrival{atMs, std::move(bytes)});
}

size_t ScriptedPeer::VisibleLocked(uint64_t now) const {
    size_t count = 0;
    for (const Arrival& arrival : arrivals_) {
        // The queue is in time order, so nothing behind the first future arrival can be due.
        if (arrival.atMs > now) {
            break;
        }
        count += arrival.bytes.size();
    }
    return count;
}

}  // namespace varnholt
