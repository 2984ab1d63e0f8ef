#pragma once

#include <functional>
#include <optional>
#include <string>

namespace varnholt {

class LineContext;

// Opening and closing a line's ports, checking that a modem answers, and moving the modem
// between normal operation, download mode, the flash programmer and back. Each blocks the
// calling thread for its whole ladder of tries and waits.

// Closes the port if it is open, then opens the given number at 115200 8N1.
bool OpenDiagPort(LineContext& context, int port);
// The same for the AT port, which then answers within 1,000 ms and is tried twice.
bool OpenAtPort(LineContext& context, int port);
void CloseAtPort(LineContext& context);

// Leaves phone state 2 with the extended build id (or the ESN in hex) as phone text, or phone
// state 1 with "No Phone".
bool ProbeModem(LineContext& context);
// The same questions, leaving the phone state alone: that text, or nothing when the modem does
// not answer them.
std::optional<std::string> AskPhoneText(LineContext& context);

// True unless the modem answered "error".
bool SendAtCommand(LineContext& context, const std::string& command);
bool EnableDiagPort(LineContext& context);
bool DisableDiagPort(LineContext& context);

// From normal operation until the boot loader answers in download mode.
bool SwitchToDownloadMode(LineContext& context);
// Runs the flash programmer already in RAM and greets it.
bool StartBootProgrammer(LineContext& context);
// Greets a flash programmer that runs already: hello, then a no-op.
bool GreetBootProgrammer(LineContext& context);
// After programming: restarts the modem and waits until it answers under its new ports.
bool RestartModem(LineContext& context);
// Back to normal operation at the end of a run, with the reset of the protocol the modem speaks:
// DIAG, the boot loader's or the flash programmer's. Nothing is checked.
void ResetModem(LineContext& context, bool linkInDloadMode);

// Calls FindModemPorts up to the given number of times, 1,000 ms after each call, until it
// finds the ports.
bool AwaitModemPorts(LineContext& context, int calls);
// Up to a minute of passes a second apart that open the line's AT port (with its tries) and its
// DIAG port and probe the modem, until it answers.
bool AwaitModemAnswer(LineContext& context);

// The view's AT-side switch of the diagnostic port, on the view's thread. The START button
// is disabled meanwhile through the given hook.
void ToggleDiagPort(LineContext& context, const std::function<void(bool enabled)>& setStartEnabled);

}  // namespace varnholt
