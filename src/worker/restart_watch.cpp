#include "worker/restart_watch.h"

#include <cstdint>

#include "worker/line_context.h"
#include "worker/modem_control.h"
#include "worker/modem_ports.h"
#include "worker/workbench.h"

namespace varnholt {

RestartWatch::RestartWatch(LineContext& context)
    : context_(context),
      diagPort_(context.DiagPort()),
      listedAtStart_(DiagPortListed(context.Bench().TheRegistry(), diagPort_)) {}

bool RestartWatch::Gone() {
    gone_ = gone_ || (listedAtStart_ && !DiagPortListed(context_.Bench().TheRegistry(), diagPort_));
    return gone_;
}

bool RestartWatch::Back() {
    back_ = back_ || (Gone() && FindModemPorts(context_));
    return back_;
}

bool RestartWatch::Answers() {
    uint32_t esn = 0;
    return Back() && OpenDiagPort(context_, context_.DiagPort()) &&
           context_.Link().CheckCommunication(esn);
}

}  // namespace varnholt
