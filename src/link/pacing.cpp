/*
 * Turns two environment settings into a Pacing. PacingFromSettings does the checking on plain
 * strings, PacingFromEnvironment feeds it the variables, and ProcessPacing keeps one result for
 * the whole process.
 */
#include "link/pacing.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace varnholt {

bool PacingFromSettings(const char* mode, const char* quietGapMs, Pacing& pacing,
                        std::string& error) {
    // Filled in first and copied out only at the end, so a rejected setting leaves the caller's
    // pacing untouched.
    Pacing parsed;
    if (mode != nullptr && std::strcmp(mode, "fast") != 0) {
        if (std::strcmp(mode, "design") != 0) {
            error = "VARNHOLT_PACING must be fast or design, not \"" + std::string(mode) + "\"";
            return false;
        }
        parsed.mode = PacingMode::Design;
    }
    if (quietGapMs != nullptr) {
        const char* end = quietGapMs + std::strlen(quietGapMs);
        uint32_t value = 0;
        const auto [stop, status] = std::from_chars(quietGapMs, end, value);
        // Parsing must use up the whole string: "5ms" stops at the m and is refused, as are an
        // empty string, "-1" and "1001".
        if (status != std::errc() || stop != end || stop == quietGapMs ||
            value > Pacing::kMaxQuietGapMs) {
            error = "VARNHOLT_QUIET_GAP_MS must be a whole number of milliseconds from 0 to " +
                    std::to_string(Pacing::kMaxQuietGapMs) + ", not \"" + quietGapMs + "\"";
            return false;
        }
        parsed.quietGapMs = value;
    }
    pacing = parsed;
    return true;
}

bool PacingFromEnvironment(Pacing& pacing, std::string& error) {
    return PacingFromSettings(std::getenv("VARNHOLT_PACING"), std::getenv("VARNHOLT_QUIET_GAP_MS"),
                              pacing, error);
}

const Pacing& ProcessPacing() {
    // Initialized on the first call, so later changes to the environment have no effect.
    static const Pacing pacing = [] {
        Pacing fromEnvironment;
        std::string ignored;
        return PacingFromEnvironment(fromEnvironment, ignored) ? fromEnvironment : Pacing{};
    }();
    return pacing;
}

}  // namespace varnholt
