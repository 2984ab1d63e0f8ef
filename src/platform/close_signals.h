#pragma once

#include <optional>

namespace varnholt {

// What the operating system asks of a terminal program that runs a job it must not cut short.
enum class CloseSignal {
    Interrupt,  // Ctrl-C, or a request to end the program
    Hangup,     // the terminal went away: nobody can answer a question any more
};

// Turns interrupt, terminate and hang-up into requests that the UI loop takes up at its own pace,
// and keeps a reader that goes away (a broken pipe) from ending the process: output that can no
// longer be written is dropped instead. One implementation per operating system.
void CatchCloseSignals();

// Notes a request; safe inside a signal handler.
void NoteCloseSignal(CloseSignal signal);
// The next request not yet taken, hang-ups first; each request is taken once, so two quick
// Ctrl-C are two requests.
std::optional<CloseSignal> TakeCloseSignal();
// Whether a request waits to be taken; it stays there.
bool CloseSignalPending();
// Drops the interrupts not yet taken: those that came while the close question was open, which
// that question has answered. Hang-ups stay.
void DropInterrupts();

}  // namespace varnholt
