#include "platform/close_signals.h"

#include <windows.h>

namespace varnholt {
namespace {

// Runs on a thread that the console starts. Closing the console ends the process once this
// returns, whatever it answers, so that event is only noted; Ctrl-C and Ctrl-Break are taken over.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            NoteCloseSignal(CloseSignal::Interrupt);
            return TRUE;
        case CTRL_CLOSE_EVENT:
            NoteCloseSignal(CloseSignal::Hangup);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void CatchCloseSignals() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace varnholt
