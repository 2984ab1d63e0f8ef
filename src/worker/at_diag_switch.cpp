#include "worker/line_context.h"
#include "worker/modem_control.h"

namespace varnholt {

bool SendAtCommand(LineContext& context, const std::string& command) {
    return context.At().SendRaw(command);
}

// Mode 6 puts the modem's diagnostic port on, 0 takes it off.
bool EnableDiagPort(LineContext& context) {
    return context.At().QueryDiag() == 6 || context.At().SetDiag(6);
}

bool DisableDiagPort(LineContext& context) {
    return context.At().SetDiag(0);
}

}  // namespace varnholt
