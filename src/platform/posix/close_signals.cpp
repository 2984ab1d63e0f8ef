/*
 * Notes interrupt and terminate signals as one kind of close and a hang-up as another.
 */
#include "platform/close_signals.h"

#include <signal.h>

namespace varnholt {
namespace {

void NoteInterrupt(int) {
    NoteCloseSignal(CloseSignal::Interrupt);
}

void NoteHangup(int) {
    NoteCloseSignal(CloseSignal::Hangup);
}

void Catch(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets an interrupted read resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void CatchCloseSignals() {
    Catch(SIGINT, NoteInterrupt);
    Catch(SIGTERM, NoteInterrupt);
    Catch(SIGHUP, NoteHangup);
    // A write to a broken pipe then returns EPIPE.
    Catch(SIGPIPE, SIG_IGN);
}

}  // namespace varnholt
