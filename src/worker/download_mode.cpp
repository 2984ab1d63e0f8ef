#include "worker/line_context.h"
#include "worker/modem_control.h"
#include "worker/modem_waits.h"
#include "worker/try_ladder.h"

namespace varnholt {

bool SwitchToDownloadMode(LineContext& context) {
    PhoneLink& link = context.Link();
    if (!RunTries(context, {{Wait(300)}, {Wait(3000)}, {Wait(5000)}},
                  [&] { return link.SendCode5C(); })) {
        return false;
    }
    PauseAfterRequest(context, true, 500);
    // A refused service code does not stop the switch: the later stages show whether it matters.
    PauseAfterRequest(context, RunTries(context, {{Wait(300)}}, [&] { return link.SendSpc(); }),
                      50);
    if (!RunTries(context, {{Wait(300)}, {Wait(5000)}, {Reopen(), Wait(8000)}},
                  [&] { return link.SetOffline(); })) {
        return false;
    }
    PauseAfterRequest(context, true, 50);
    if (!RunTries(context, TryLadder::Evenly(100, 500), [&] { return link.PollReady(); })) {
        return false;
    }
    PauseAfterRequest(context, true, 50);
    // The modem may have left for the boot loader before its reply came through.
    RunTries(context, {{Wait(3000)}, {Wait(5000)}, {Reopen(), Wait(8000)}},
             [&] { return link.SwitchToDownloader(); });
    WaitForModem(context, 5000, [&] { return link.DloadNopWithin(kModemAskMs); });
    if (!RunTries(context,
                  {{Wait(2000)},
                   {Wait(3000)},
                   {Wait(5000), Reopen()},
                   {Wait(8000)},
                   {Reopen(), Wait(10000)}},
                  [&] { return link.DloadNop(); })) {
        return false;
    }
    // Only proves that the boot loader talks; the answer is kept for whoever wants it.
    return RunTries(context, {{Wait(5000)}, {Wait(3000)}, {Wait(5000)}, {Reopen(), Wait(8000)}},
                    [&] { return link.DloadGetFlashInfo(context.FlashInformation()); });
}

bool StartBootProgrammer(LineContext& context) {
    PhoneLink& link = context.Link();
    // Execution at 0x00800000, where the flash programmer was loaded.
    RunTries(context, {{Wait(500)}, {Reopen(), Wait(2000)}, {Reopen(), Wait(2000)}},
             [&] { return link.DloadGo(0x0080, 0x0000); });
    WaitForModem(context, 2000, [&] { return link.StreamHelloAnswered(1, kModemAskMs); });
    return GreetBootProgrammer(context);
}

bool GreetBootProgrammer(LineContext& context) {
    PhoneLink& link = context.Link();
    if (!RunTries(context, {{Wait(2000)}, {Reopen(), Wait(2000)}},
                  [&] { return link.StreamHello(); })) {
        return false;
    }
    return RunTries(context, {{Wait(1000), Reopen()}, {Wait(1000), Reopen()}},
                    [&] { return link.StreamNop(); });
}

}  // namespace varnholt
