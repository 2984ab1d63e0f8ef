/*
 * Flips the modem's diagnostic port over the AT channel: it opens the data port, bars a new start
 * during the exchange, and lets the line's remembered state choose between switching on and off.
 */
#include "worker/line_context.h"
#include "worker/modem_control.h"
#include "worker/workbench.h"

namespace varnholt {

void ToggleDiagPort(LineContext& context,
                    const std::function<void(bool enabled)>& setStartEnabled) {
    LineReporter& reporter = context.Bench().Reporter();
    const int line = context.Line();
    if (context.DataPort() == 0) {
        reporter.LogLine(line, "Data端口不能为 0 !", true);
        return;
    }
    if (!OpenAtPort(context, context.DataPort())) {
        reporter.LogLine(line, "", true);
        return;
    }
    setStartEnabled(false);
    context.Wait(4500);
    if (!context.DiagEnabled()) {
        std::string version;
        if (!EnableDiagPort(context)) {
            context.SetDataText("No Phone");
        } else {
            context.SetDiagEnabled(true);
            context.SetDataText(context.At().GetVersion(version) ? version : "No Phone");
        }
    } else if (DisableDiagPort(context)) {
        // Only a successful switch-off clears the state, so after a refusal the next toggle tries
        // to switch off again.
        context.SetDiagEnabled(false);
        context.SetDataText("");
    }
    reporter.LogLine(line, "", true);
    setStartEnabled(true);
    CloseAtPort(context);
}

}  // namespace varnholt
