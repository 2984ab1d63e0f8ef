// Asks a running varnholt.exe for its uninstaller as the installed programs list would, with
// WM_USER+1 to its form, and waits for the uninstaller's window. The uninstaller, finding the
// program still open, asks for it to be closed: the driver cancels that, then closes the program.
// Exit status 0 once the uninstaller's window was seen; 1 when the program's window or the
// uninstaller never appeared.
#include <windows.h>

#include <cstdio>

#include "window_texts.h"

namespace {

constexpr UINT kUninstallRequest = WM_USER + 1;
constexpr DWORD kTimeoutMs = 60 * 1000;
constexpr wchar_t kUninstallerCaption[] = L"Avinstallera Varnholt";

// Polls until found() gives a window or the time is up.
template <typename Find>
HWND WaitFor(Find found) {
    const DWORD started = GetTickCount();
    while (GetTickCount() - started < kTimeoutMs) {
        if (HWND window = found()) {
            return window;
        }
        Sleep(100);
    }
    return nullptr;
}

}  // namespace

int main() {
    // The frame is hidden until its form is set up; a request before then would find no form.
    HWND frame = WaitFor([] {
        HWND window = FindWindowW(L"VarnholtMainFrame", nullptr);
        return window != nullptr && IsWindowVisible(window) ? window : nullptr;
    });
    HWND form = frame != nullptr ? GetWindow(frame, GW_CHILD) : nullptr;
    if (form == nullptr) {
        std::printf("driver: the program's window never appeared\n");
        return 1;
    }
    PostMessageW(form, kUninstallRequest, 0, 0);
    std::printf("driver: sent WM_USER+1 to the form\n");
    HWND uninstaller = WaitFor([] {
        HWND window = FindWindowW(nullptr, kUninstallerCaption);
        return window != nullptr && IsWindowVisible(window) ? window : nullptr;
    });
    int status = 0;
    if (uninstaller == nullptr) {
        std::printf("driver: no uninstaller window appeared\n");
        status = 1;
    } else {
        std::printf("driver: the uninstaller shows \"%s\"\n",
                    varnholt::BoxMessage(uninstaller).c_str());
        PostMessageW(uninstaller, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    std::fflush(stdout);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    return status;
}
