#pragma once

#include <optional>
#include <string_view>

namespace varnholt {

class LineContext;

// The states an upgrade can leave a modem in, each speaking its own protocol on the DIAG port.
enum class ModemStage {
    Firmware,    // DIAG answers
    Download,    // the boot loader answers DLOAD
    Programmer,  // the flash programmer answers the streaming protocol
};

// How long a modem that is silent to DIAG is asked the other protocols: with the commands' own
// tries and time-outs, or one short try each, which a search round can afford.
enum class StageAsk { Patient, Brief };

// The phone text and status of a line whose modem was seen stuck half-way through an upgrade.
inline constexpr std::string_view kNeedsRepairText = "Modemet behöver repareras – tryck START";
// The same for a modem that runs its new firmware and waits only for its NV items.
inline constexpr std::string_view kNeedsRestoreText =
    "Modemets NV-data behöver återställas – tryck START";
// Whether a phone text tells what START will do rather than the modem's version.
inline bool IsStartNotice(std::string_view text) {
    return text == kNeedsRepairText || text == kNeedsRestoreText;
}

// Which state the modem on the line's open DIAG port answers in, asked in that order; nothing
// when it answers none. A modem that answers DIAG also gets its phone state and text.
std::optional<ModemStage> ProbeModemStage(LineContext& context);

// Whether a modem that did not answer DIAG answers in download mode or in the flash programmer,
// asked in that order; nothing when it answers neither.
std::optional<ModemStage> ProbeStuckModem(LineContext& context, StageAsk ask);

}  // namespace varnholt
