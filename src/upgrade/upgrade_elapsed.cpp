/*
 * Turns two tick counts into whole seconds, and seconds into the Swedish success message.
 */
#include "upgrade/upgrade_elapsed.h"

#include <cstdio>

namespace varnholt {

uint32_t ElapsedSeconds(uint32_t startTick, uint32_t endTick) {
    // Unsigned subtraction wraps: from 0xFFFFFF00 to 0x300 is 1024 ms, so 1 second.
    return static_cast<uint32_t>(endTick - startTick) / 1000;
}

std::string SuccessText(uint32_t elapsedSeconds) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "Uppdatering klar! Uppdateringen tog %u minuter och %u sekunder.",
                  elapsedSeconds / 60, elapsedSeconds % 60);
    return text;
}

}  // namespace varnholt
