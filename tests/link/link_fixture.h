#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "link/phone_link.h"
#include "platform/virtual_clock.h"
#include "support/reply_frames.h"
#include "support/scripted_device.h"

namespace varnholt {

// A PhoneLink on an open scripted port, on virtual time.
class LinkTest : public testing::Test {
  protected:
    LinkTest() { link_.Port().Open(3, 115200, 8, 1); }

    // Every request is answered with the same bytes, delayMs after it was written.
    void AnswerEach(Bytes reply, uint64_t delayMs = 5) {
        peer_->SetResponder([reply, delayMs](const Bytes&) {
            return std::vector<ScriptedPeer::Reply>{{delayMs, reply}};
        });
    }
    // The n-th request gets the n-th answer (an empty one is silence); later ones get none.
    void AnswerInTurn(std::vector<Bytes> replies) {
        auto next = std::make_shared<size_t>(0);
        peer_->SetResponder([replies, next](const Bytes&) {
            std::vector<ScriptedPeer::Reply> out;
            if (*next < replies.size()) {
                out.push_back({5, replies[(*next)++]});
            }
            return out;
        });
    }
    size_t WriteCount() const { return peer_->Writes().size(); }
    Bytes FirstWrite() const {
        auto writes = peer_->Writes();
        return writes.empty() ? Bytes{} : writes.front().bytes;
    }
    // Virtual milliseconds that body took.
    template <typename Body>
    uint64_t Timed(Body body) {
        uint64_t start = clock_.Now();
        body();
        return clock_.Now() - start;
    }

    VirtualClock clock_;
    std::shared_ptr<ScriptedPeer> peer_ = std::make_shared<ScriptedPeer>(clock_);
    PhoneLink link_{peer_->MakeDevice(), clock_};
};

}  // namespace varnholt
