#include "worker/search_thread.h"

#include "worker/line_context.h"
#include "worker/modem_control.h"
#include "worker/modem_ports.h"
#include "worker/pausable_thread.h"
#include "worker/workbench.h"

namespace varnholt {

namespace {

void ProbeRound(LineContext& context, PausableThread& thread) {
    OpenDiagPort(context, context.DiagPort());
    if (context.DataPort() != 0) {
        OpenAtPort(context, context.DataPort());
    }
    if (!ProbeModem(context)) {
        if (OpenDiagPort(context, context.DiagPort())) {
            ProbeModem(context);
        } else {
            context.SetPhone(PhoneState::NoPhone, "No Phone");
        }
    }
    thread.WaitUnlessHeld(1000);
    LineReporter& reporter = context.Bench().Reporter();
    reporter.ShowPhoneText(context.Line());
    reporter.ShowDiagPort(context.Line());
}

}  // namespace

void RunSearchRounds(LineContext& context, PausableThread& thread) {
    OpenDiagPort(context, context.DiagPort());
    // While the ports are not found nothing else happens: the shown texts keep their values.
    while (thread.Checkpoint()) {
        const bool found = FindModemPorts(context);
        if (thread.WaitUnlessHeld(1000) && found) {
            ProbeRound(context, thread);
        }
    }
}

}  // namespace varnholt
