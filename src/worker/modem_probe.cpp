/*
 * Identifies the modem over the line's link in up to three requests, the ESN serving as text only
 * when the build id fails. The line's claim gets the ESN before the text is asked for, so a modem
 * that then falls silent is still known by it.
 */
#include <cstdio>

#include "worker/line_context.h"
#include "worker/modem_control.h"
#include "worker/workbench.h"

namespace varnholt {

std::optional<std::string> AskPhoneText(LineContext& context) {
    PhoneLink& link = context.Link();
    uint32_t esn = 0;
    if (!link.CheckCommunication(esn)) {
        return std::nullopt;
    }
    // The modem's identity, by which its line knows it wherever it comes back.
    context.Bench().Claims().NoteEsn(context.Line(), esn);
    BuildIdText buildId{};
    if (link.GetExtBuildId(buildId)) {
        buildId.back() = '\0';
        return std::string(buildId.data());
    }
    if (link.GetEsn(esn)) {
        // Eight digits and the terminator hold any 32-bit ESN; leading zeros are dropped, so
        // 0x0A1B2C3D gives "a1b2c3d".
        char text[9];
        std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(esn));
        return std::string(text);
    }
    return std::nullopt;
}

bool ProbeModem(LineContext& context) {
    if (std::optional<std::string> text = AskPhoneText(context)) {
        context.SetPhone(PhoneState::Answered, *text);
        return true;
    }
    context.SetPhone(PhoneState::NoPhone, "No Phone");
    return false;
}

}  // namespace varnholt
