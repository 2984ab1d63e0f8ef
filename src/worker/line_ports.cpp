#include "link/serial_port.h"
#include "worker/line_context.h"
#include "worker/modem_control.h"

namespace varnholt {

namespace {

// Every port is opened at these settings, whatever the line's baud rate field holds.
bool Reopen(SerialPort& port, int number) {
    if (port.IsOpen()) {
        port.Close();
    }
    return port.Open(number, 115200, 8, 1);
}

}  // namespace

bool OpenDiagPort(LineContext& context, int port) {
    return Reopen(context.Link().Port(), port);
}

bool OpenAtPort(LineContext& context, int port) {
    if (!Reopen(context.At().Port(), port)) {
        return false;
    }
    context.At().SetTimeout(1000);
    context.At().SetTries(2);
    return true;
}

void CloseAtPort(LineContext& context) {
    if (context.At().Port().IsOpen()) {
        context.At().Port().Close();
    }
}

}  // namespace varnholt
