#include "worker/search_thread.h"

#include "worker/line_context.h"
#include "worker/modem_control.h"
#include "worker/modem_ports.h"
#include "worker/modem_stage.h"
#include "worker/modem_waits.h"
#include "worker/pausable_thread.h"
#include "worker/workbench.h"

namespace varnholt {

namespace {

// The round's finding is stored once, at its end: START may read the phone state at any time,
// and a stuck modem must not look absent while it is being asked. True when the modem answered.
bool ProbeRound(LineContext& context) {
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
    if (std::optional<std::string> cut =
            text ? context.Bench().CutRunText(context) : std::nullopt) {
        // It answers: every operation stays open to it, and the upgrade takes the run up.
        context.SetPhone(PhoneState::Answered, *cut);
    } else if (text) {
        context.SetPhone(PhoneState::Answered, *text);
    } else if (portOpen && ProbeStuckModem(context, StageAsk::Brief)) {
        // Only a modem silent to DIAG is asked: a healthy one's round costs nothing more.
        context.SetPhone(PhoneState::NeedsRepair, std::string(kNeedsRepairText));
    } else {
        context.SetPhone(PhoneState::NoPhone, "No Phone");
    }
    return text.has_value();
}

void ShowRound(LineContext& context) {
    LineReporter& reporter = context.Bench().Reporter();
    reporter.ShowPhoneText(context.Line());
    reporter.ShowDiagPort(context.Line());
}

}  // namespace

// A round: the ports, a second, the probe, a second, the finding shown. In fast pacing a modem
// that answered is shown at once and the round's second second comes after, so that rounds keep
// their pace. The second before the probe stays in both: a modem that a job has just reset still
// lists its ports for a moment, and must not be taken for one that is there.
void RunSearchRounds(LineContext& context, PausableThread& thread) {
    OpenDiagPort(context, context.DiagPort());
    const bool fast = FastPacing(context);
    // While the ports are not found nothing else happens: the shown texts keep their values.
    while (thread.Checkpoint()) {
        const bool found = FindModemPorts(context);
        if (!thread.WaitUnlessHeld(1000) || !found) {
            continue;
        }
        if (ProbeRound(context) && fast) {
            ShowRound(context);
            thread.WaitUnlessHeld(1000);
        } else {
            thread.WaitUnlessHeld(1000);
            ShowRound(context);
        }
    }
}

}  // namespace varnholt
