#pragma once

#include <cstdint>
#include <functional>

namespace varnholt {

class LineContext;

// The design's fixed waits for the modem to get somewhere. In fast pacing such a wait ends as
// soon as the modem shows that it got there, and never later than the design's wait; in design
// pacing it is the design's wait exactly.

// How often a shortened wait looks whether the modem got there.
inline constexpr uint32_t kModemLookMs = 100;
// The time-out of a request that only asks whether the boot loader or the flash programmer
// already answers.
inline constexpr uint32_t kModemAskMs = 250;

bool FastPacing(LineContext& context);

// Waits up to ms on the line's clock. In fast pacing `arrived` is asked at once and then every
// kModemLookMs, and the wait ends when it says yes: true then.
bool WaitForModem(LineContext& context, uint32_t ms, const std::function<bool()>& arrived);

// The design's pause between two requests, there for the modem to take the first: in fast
// pacing none once the first was answered.
void PauseAfterRequest(LineContext& context, bool answered, uint32_t ms);

}  // namespace varnholt
