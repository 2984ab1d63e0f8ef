#include "worker/line_context.h"
#include "worker/modem_control.h"
#include "worker/modem_ports.h"
#include "worker/modem_waits.h"
#include "worker/restart_watch.h"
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

// In fast pacing the second after a call that found the ports is left out, and one that found
// none ends once the ports are found.
bool AwaitModemPorts(LineContext& context, int calls) {
    for (int call = 0; call < calls; ++call) {
        if (FindModemPorts(context)) {
            PauseAfterRequest(context, true, 1000);
            return true;
        }
        if (WaitForModem(context, 1000, [&] { return FindModemPorts(context); })) {
            return true;
        }
    }
    return false;
}

// In fast pacing the first pass does not wait: the modem's ports are there.
bool AwaitModemAnswer(LineContext& context) {
    for (int pass = 0; pass < kAnswerPasses; ++pass) {
        if (pass > 0 || !FastPacing(context)) {
            context.Wait(1000);
        }
        OpenAtPortWithRetries(context);
        if (OpenDiagPort(context, context.DiagPort()) && ProbeModem(context)) {
            return true;
        }
    }
    return false;
}

bool RestartModem(LineContext& context) {
    RestartWatch restart(context);
    context.Link().StreamReset();
    WaitForModem(context, 3000, [&] { return restart.Gone(); });
    if (!AwaitModemPorts(context, kPortSearchCalls)) {
        context.Link().SetLastError("The modem's ports did not come back after its restart");
        return false;
    }
    return AwaitModemAnswer(context);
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
