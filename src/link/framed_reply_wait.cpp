/*
 * Collects one framed reply by alternating between reading what is queued and waiting on the port.
 * FrameEnd sees each received byte once and in order, and its verdict selects the wait: a short
 * quiet gap after a closing flag, a poll for growth without one.
 */
#include "link/framed_reply_wait.h"

#include <algorithm>

#include "link/frame_end.h"

namespace varnholt {
namespace {

// Reads what is queued, up to one byte beyond the limit so that an oversized reply shows.
void ReadQueued(SerialPort& port, size_t maxBytes, std::vector<uint8_t>& into, FrameEnd& end) {
    // The caller stops once the limit is passed, so room can fall to 0 but not below it.
    const size_t room = maxBytes + 1 - into.size();
    const size_t wanted = std::min<size_t>(port.BytesAvailable(), room);
    if (wanted == 0) {
        return;
    }
    const size_t before = into.size();
    into.resize(before + wanted);
    const uint32_t got = port.Read(into.data() + before, static_cast<uint32_t>(wanted));
    // Read may return less than was asked for; the unfilled tail must not count as received bytes.
    into.resize(before + got);
    end.Feed(into.data() + before, got);
}

}  // namespace

FramedReply CollectFramedReply(SerialPort& port, Clock& clock, const FramedReplyWait& wait,
                               std::vector<uint8_t>& into) {
    into.clear();
    FrameEnd end(wait.opensWithFlag);
    const uint32_t start = clock.TickCount();
    auto elapsed = [&] { return clock.TickCount() - start; };  // unsigned: the tick count wraps
    auto total = [&] { return into.size() + port.BytesAvailable(); };
    auto sleepUntil = [&](uint32_t at) {
        const uint32_t now = elapsed();
        if (at > now) {
            clock.Sleep(at - now);
        }
    };
    const uint32_t lead = wait.designPolls.leadMs;
    const uint32_t period = lead + wait.designPolls.gapMs;
    for (;;) {
        ReadQueued(port, wait.maxBytes, into, end);
        if (into.size() > wait.maxBytes) {
            return {elapsed(), true};
        }
        const uint32_t waited = elapsed();
        if (end.Closed()) {
            // A byte within the gap means the reply was not over, so the loop reads on. Past the
            // time-out, a closed reply is returned without waiting for the gap.
            if (waited > wait.timeoutMs || !port.WaitForInput(clock, wait.quietGapMs)) {
                return {elapsed(), false};
            }
            continue;
        }
        if (waited > wait.timeoutMs) {
            return {waited, false};
        }
        if (into.empty()) {
            // The time-out test needs more than timeoutMs, hence the extra millisecond: with 300
            // allowed and 120 gone, a wait of 181 ends at 301.
            port.WaitForInput(clock, wait.timeoutMs - waited + 1);
            continue;
        }
        // No closing flag: the design's polls, on the design's schedule from the start, judge
        // when the input has stopped growing.
        const uint32_t round = waited <= lead ? 0 : (waited - lead + period - 1) / period;
        sleepUntil(lead + round * period);
        const size_t before = total();
        ReadQueued(port, wait.maxBytes, into, end);
        if (end.Closed() || into.size() > wait.maxBytes) {
            continue;
        }
        clock.Sleep(wait.designPolls.gapMs);
        // Unread bytes count too, so growth shows without reading; the next pass then fetches
        // them.
        if (total() == before) {
            return {elapsed(), false};
        }
    }
}

}  // namespace varnholt
