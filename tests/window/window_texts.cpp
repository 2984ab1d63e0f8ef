#include "window_texts.h"

#include "platform/win32/wide_text.h"

namespace varnholt {

std::string TextOf(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return Utf8FromWide(text);
}

std::string BoxMessage(HWND box) {
    std::string message;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = {};
        GetClassNameW(child, className, 64);
        if (_wcsicmp(className, L"Static") == 0 && !TextOf(child).empty()) {
            message = TextOf(child);
        }
    }
    return message;
}

}  // namespace varnholt
