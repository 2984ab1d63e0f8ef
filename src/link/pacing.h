#pragma once

#include <cstdint>
#include <string>

namespace varnholt {

// How replies are collected. Fast: a framed reply is taken once it ends with its closing flag and
// no byte followed it for the quiet gap, waiting on the port meanwhile; stream block replies, whose
// followers stay queued for the next block, at their closing flag. Design: every reply is
// polled for until the receive queue stops growing, as the modem's makers timed it; the choice
// for a modem that misbehaves with the fast path. Time-outs, attempts and texts are the same.
enum class PacingMode { Fast, Design };

struct Pacing {
    static constexpr uint32_t kDefaultQuietGapMs = 2;  // a USB frame and a scheduling slice
    static constexpr uint32_t kMaxQuietGapMs = 1000;

    PacingMode mode = PacingMode::Fast;
    uint32_t quietGapMs = kDefaultQuietGapMs;
};

// The pacing from the settings' values (nullptr: not set): VARNHOLT_PACING is "fast" or
// "design", VARNHOLT_QUIET_GAP_MS a whole number of milliseconds. False, with the reason in
// error, for anything else.
bool PacingFromSettings(const char* mode, const char* quietGapMs, Pacing& pacing,
                        std::string& error);
bool PacingFromEnvironment(Pacing& pacing, std::string& error);
// The environment's pacing, read once; the default when the settings are wrong (the front ends
// refuse to start then, with PacingFromEnvironment's reason).
const Pacing& ProcessPacing();

}  // namespace varnholt
