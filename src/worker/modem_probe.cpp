#include <cstdio>

#include "worker/line_context.h"
#include "worker/modem_control.h"

namespace varnholt {

bool ProbeModem(LineContext& context) {
    PhoneLink& link = context.Link();
    if (link.CheckCommunication()) {
        BuildIdText buildId{};
        if (link.GetExtBuildId(buildId)) {
            buildId.back() = '\0';
            context.SetPhone(PhoneState::Answered, buildId.data());
            return true;
        }
        uint32_t esn = 0;
        if (link.GetEsn(esn)) {
            char text[9];
            std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(esn));
            context.SetPhone(PhoneState::Answered, text);
            return true;
        }
    }
    context.SetPhone(PhoneState::NoPhone, "No Phone");
    return false;
}

}  // namespace varnholt
