#include "worker/modem_stage.h"

#include "worker/line_context.h"
#include "worker/modem_control.h"

namespace varnholt {

std::optional<ModemStage> ProbeModemStage(LineContext& context) {
    if (ProbeModem(context)) {
        return ModemStage::Firmware;
    }
    if (context.Link().DloadNop()) {
        return ModemStage::Download;
    }
    if (context.Link().StreamHello()) {
        return ModemStage::Programmer;
    }
    return std::nullopt;
}

}  // namespace varnholt
