/*
 * Asks one protocol after another on the line's link and stops at the first that answers. DIAG
 * goes first through ProbeModem, whose failure already sets "No Phone", so a Download or
 * Programmer result comes back with that phone state.
 */
#include "worker/modem_stage.h"

#include "link/phone_link.h"
#include "worker/line_context.h"
#include "worker/modem_control.h"

namespace varnholt {

std::optional<ModemStage> ProbeModemStage(LineContext& context) {
    if (ProbeModem(context)) {
        return ModemStage::Firmware;
    }
    return ProbeStuckModem(context, StageAsk::Patient);
}

std::optional<ModemStage> ProbeStuckModem(LineContext& context, StageAsk ask) {
    PhoneLink& link = context.Link();
    const bool brief = ask == StageAsk::Brief;
    if (link.DloadNopWithin(brief ? PhoneLink::kBriefAskMs : PhoneLink::kDloadNopMs)) {
        return ModemStage::Download;
    }
    if (brief ? link.StreamHelloAnswered(1, PhoneLink::kBriefAskMs)
              : link.StreamHelloAnswered(PhoneLink::kHelloTries, PhoneLink::kHelloMs)) {
        return ModemStage::Programmer;
    }
    return std::nullopt;
}

}  // namespace varnholt
