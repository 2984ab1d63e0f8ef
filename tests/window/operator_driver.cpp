// Plays the operator of a running varnholt.exe: waits for START to be enabled, presses it with a
// click message, and answers the box that ends the run. Exit status 0 only for the success box;
// a run that goes wrong prints what the window showed, so that the log says where it stopped.
#include <windows.h>

#include <cstdio>
#include <string>

#include "window_texts.h"

namespace {

using varnholt::BoxMessage;
using varnholt::TextOf;

constexpr int kStartButton = 1008;
// The upgrade takes under two minutes; the limit stays well inside the test's own, so that the
// operator, not the test runner, reports a run that never ends.
constexpr DWORD kTimeoutMs = 8 * 60 * 1000;
// Started before the program's window exists, the driver may be bound to a desktop of its own
// and never see it; its caller starts it anew on this exit status.
constexpr DWORD kWindowTimeoutMs = 10 * 1000;
constexpr int kNoWindowYet = 3;

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// An open message box of the program's own process and its text; another program's box (Wine's
// crash dialog of a test program, say) is none of the operator's business.
HWND FindBox(DWORD program, std::string& text) {
    text.clear();
    HWND box = nullptr;
    do {
        box = FindWindowExW(nullptr, box, L"#32770", nullptr);
    } while (box != nullptr && (ProcessOf(box) != program || !IsWindowVisible(box)));
    if (box != nullptr) {
        text = BoxMessage(box);
    }
    return box;
}

// Every visible text of the form, one line per control, as the operator sees them.
void PrintForm(HWND form) {
    for (HWND child = GetWindow(form, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const std::string text = TextOf(child);
        if (IsWindowVisible(child) && !text.empty()) {
            std::printf("operator: control %d shows \"%s\"\n", GetDlgCtrlID(child), text.c_str());
        }
    }
}

int GiveUp(const char* reason, HWND form) {
    std::printf("operator: %s\n", reason);
    if (form != nullptr) {
        PrintForm(form);
    }
    std::fflush(stdout);
    return 1;
}

}  // namespace

int main() {
    const DWORD started = GetTickCount();
    auto late = [&] { return GetTickCount() - started > kTimeoutMs; };
    HWND start = nullptr;
    HWND form = nullptr;
    DWORD program = 0;
    bool seen = false;
    while (start == nullptr || !IsWindowEnabled(start)) {
        if (late()) {
            return GiveUp(seen ? "START never became enabled" : "the window never appeared", form);
        }
        if (!seen && GetTickCount() - started > kWindowTimeoutMs) {
            return kNoWindowYet;
        }
        Sleep(100);
        HWND frame = FindWindowW(L"VarnholtMainFrame", nullptr);
        // Until the form is set up its frame stays hidden and START goes on and off in it; an
        // operator sees nothing to press, and a press then would be lost.
        if (frame != nullptr && !IsWindowVisible(frame)) {
            frame = nullptr;
        }
        form = frame != nullptr ? GetWindow(frame, GW_CHILD) : nullptr;
        start = form != nullptr ? GetDlgItem(form, kStartButton) : nullptr;
        if (start != nullptr && !seen) {
            program = ProcessOf(frame);
            seen = true;
            std::printf("operator: the window is there, waiting for START\n");
            std::fflush(stdout);
        }
    }
    // START stays off while a run goes on and until its box is answered. It also goes off with no
    // run when a search round loses the modem for a while: then the press started nothing, and it
    // is made again once START is back, as an operator would.
    std::string text;
    HWND box = nullptr;
    int presses = 0;
    while ((box = FindBox(program, text)) == nullptr || text.empty()) {
        if (late()) {
            return GiveUp(
                presses == 0 ? "START never became enabled again" : "no box ended the run", form);
        }
        if (box == nullptr && IsWindowEnabled(start)) {
            std::printf("operator: pressing START%s\n", presses++ > 0 ? " again" : "");
            std::fflush(stdout);
            PostMessageW(start, BM_CLICK, 0, 0);
            for (int i = 0; i < 50 && IsWindowEnabled(start); ++i) {
                Sleep(100);
            }
            continue;
        }
        Sleep(200);
    }
    std::printf("operator: box \"%s\": \"%s\"\n", TextOf(box).c_str(), text.c_str());
    std::fflush(stdout);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return text.rfind("Uppdatering klar!", 0) == 0 ? 0 : 1;
}
