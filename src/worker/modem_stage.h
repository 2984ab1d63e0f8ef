#pragma once

#include <optional>

namespace varnholt {

class LineContext;

// The states an upgrade can leave a modem in, each speaking its own protocol on the DIAG port.
enum class ModemStage {
    Firmware,    // DIAG answers
    Download,    // the boot loader answers DLOAD
    Programmer,  // the flash programmer answers the streaming protocol
};

// Which state the modem on the line's open DIAG port answers in, asked in that order; nothing
// when it answers none. A modem that answers DIAG also gets its phone state and text.
std::optional<ModemStage> ProbeModemStage(LineContext& context);

}  // namespace varnholt
