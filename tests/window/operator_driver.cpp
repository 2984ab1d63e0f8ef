// Plays the operator of a running varnholt.exe: waits for START to be enabled, presses it with a
// click message, and answers the box that ends the run. Exit status 0 only for the success box.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/win32/wide_text.h"

namespace {

constexpr int kStartButton = 1008;
constexpr DWORD kTimeoutMs = 15 * 60 * 1000;
// Started before the program's window exists, the driver may be bound to a desktop of its own
// and never see it; its caller starts it anew on this exit status.
constexpr DWORD kWindowTimeoutMs = 10 * 1000;
constexpr int kNoWindowYet = 3;

std::string TextOf(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return varnholt::Utf8FromWide(text);
}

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
    if (box == nullptr) {
        return nullptr;
    }
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = {};
        GetClassNameW(child, className, 64);
        if (_wcsicmp(className, L"Static") == 0 && !TextOf(child).empty()) {
            text = TextOf(child);
        }
    }
    return box;
}

}  // namespace

int main() {
    const DWORD started = GetTickCount();
    auto late = [&] { return GetTickCount() - started > kTimeoutMs; };
    HWND start = nullptr;
    DWORD program = 0;
    bool seen = false;
    while (start == nullptr || !IsWindowEnabled(start)) {
        if (late()) {
            std::printf("operator: %s\n",
                        seen ? "START never became enabled" : "the window never appeared");
            return 1;
        }
        if (!seen && GetTickCount() - started > kWindowTimeoutMs) {
            return kNoWindowYet;
        }
        Sleep(100);
        HWND frame = FindWindowW(L"VarnholtMainFrame", nullptr);
        HWND form = frame != nullptr ? GetWindow(frame, GW_CHILD) : nullptr;
        start = form != nullptr ? GetDlgItem(form, kStartButton) : nullptr;
        if (start != nullptr && !seen) {
            program = ProcessOf(frame);
            seen = true;
            std::printf("operator: the window is there, waiting for START\n");
            std::fflush(stdout);
        }
    }
    // A press that starts nothing (it has been seen under Wine) is made again, as an operator
    // would: a started run disables START.
    std::string text;
    while (IsWindowEnabled(start) && FindBox(program, text) == nullptr) {
        std::printf("operator: pressing START\n");
        std::fflush(stdout);
        PostMessageW(start, BM_CLICK, 0, 0);
        for (int i = 0; i < 50 && IsWindowEnabled(start); ++i) {
            Sleep(100);
        }
        if (late()) {
            std::printf("operator: START never started a run\n");
            return 1;
        }
    }
    HWND box = nullptr;
    while ((box = FindBox(program, text)) == nullptr || text.empty()) {
        if (late()) {
            std::printf("operator: no box ended the run\n");
            return 1;
        }
        Sleep(200);
    }
    std::printf("operator: box \"%s\": \"%s\"\n", TextOf(box).c_str(), text.c_str());
    std::fflush(stdout);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return text.rfind("Uppdatering klar!", 0) == 0 ? 0 : 1;
}
