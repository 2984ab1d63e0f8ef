#include "worker/line_context.h"
#include "worker/modem_control.h"
#include "worker/modem_ports.h"
#include "worker/try_ladder.h"

namespace varnholt {

namespace {

// How long a restarted modem may take to show its ports again: the same patience as the
// other searches.
constexpr int kPortSearchCalls = 100;
constexpr int kAnswerPasses = 60;
// The boot loader's refusal of a request it does not know.
constexpr uint8_t kBootLoaderNak = 0x03;

bool OpenAtPortWithRetries(LineContext& context) {
    return RunTries(context, TryLadder::AfterEachFailure(3, {Wait(2000)}),
                    [&] { return OpenAtPort(context, context.DataPort()); });
}

}  // namespace

bool AwaitModemPorts(LineContext& context, int calls) {
    for (int call = 0; call < calls; ++call) {
        const bool found = FindModemPorts(context);
        context.Wait(1000);
        if (found) {
            return true;
        }
    }
    return false;
}

bool RestartModem(LineContext& context) {
    context.Link().StreamReset();
    context.Wait(3000);
    if (!AwaitModemPorts(context, kPortSearchCalls)) {
        context.Link().SetLastError("The modem's ports did not come back after its restart");
        return false;
    }
    for (int pass = 0; pass < kAnswerPasses; ++pass) {
        context.Wait(1000);
        OpenAtPortWithRetries(context);
        if (OpenDiagPort(context, context.DiagPort()) && ProbeModem(context)) {
            return true;
        }
    }
    return false;
}

// The flash programmer knows only its own reset. When it gives no answer, or the boot loader
// answers in its place (a programmer that never started), the boot loader's reset follows.
void ResetModem(LineContext& context, bool linkInDloadMode) {
    context.SetPhoneState(PhoneState::NoPhone);
    PhoneLink& link = context.Link();
    if (linkInDloadMode) {
        link.DloadReset();
    } else if (link.Mode() == LinkMode::Stream) {
        if (!link.StreamReset() || link.ReplyBuffer()[0] == kBootLoaderNak) {
            link.DloadReset();
        }
    } else {
        link.ResetPhone();
    }
}

}  // namespace varnholt
