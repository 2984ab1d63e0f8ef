#include "worker/search_thread.h"

#include "worker/line_context.h"
#include "worker/modem_control.h"
#include "worker/modem_ports.h"
#include "worker/modem_stage.h"
#include "worker/pausable_thread.h"
#include "worker/workbench.h"

namespace varnholt {

namespace {

// The round's finding is stored once, at its end: START may read the phone state at any time,
// and a stuck modem must not look absent while it is being asked.
void ProbeRound(LineContext& context, PausableThread& thread) {
    OpenDiagPort(context, context.DiagPort());
    if (context.DataPort() != 0) {
        OpenAtPort(context, context.DataPort());
    }
    std::optional<std::string> text = AskPhoneText(context);
    bool portOpen = true;
    if (!text) {
        portOpen = OpenDiagPort(context, context.DiagPort());
        if (portOpen) {
            text = AskPhoneText(context);
        }
    }
    if (text) {
        context.SetPhone(PhoneState::Answered, *text);
    } else if (portOpen && ProbeStuckModem(context, StageAsk::Brief)) {
        // Only a modem silent to DIAG is asked: a healthy one's round costs nothing more.
        context.SetPhone(PhoneState::NeedsRepair, std::string(kNeedsRepairText));
    } else {
        context.SetPhone(PhoneState::NoPhone, "No Phone");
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
