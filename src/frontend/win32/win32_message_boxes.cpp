#include "frontend/win32/win32_message_boxes.h"

#include "platform/win32/wide_text.h"
#include "ui/text_translations.h"

namespace varnholt {

namespace {

// The user's own language for the buttons. The value 1 would ask for Arabic, which mirrors the
// whole box and cuts off the start of the Swedish text wherever that language is present.
constexpr WORD kLanguageId = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);

// Where the box this thread is about to open goes; placed once, as it is first activated.
struct LineBoxPlace {
    int line = -1;
    bool onTop = false;
};
thread_local LineBoxPlace boxPlace;

// Moves the box before it is drawn; the box runs on the thread that asked for it, so a hook of
// that thread alone sees it. MB_TOPMOST is not honoured everywhere (Wine drops it), so the failure
// box is lifted here too.
LRESULT CALLBACK PlaceLineBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && boxPlace.line >= 0) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        const int step = kLineBoxStep * boxPlace.line;
        const bool onTop = boxPlace.onTop;
        boxPlace = {};
        RECT place{};
        if (GetWindowRect(box, &place)) {
            SetWindowPos(box, onTop ? HWND_TOPMOST : nullptr, place.left + step, place.top + step,
                         0, 0, SWP_NOSIZE | SWP_NOACTIVATE | (onTop ? 0u : SWP_NOZORDER));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

BoxAnswer Win32MessageBoxes::ShowOfLine(int line, const std::string& text,
                                        const std::string& caption, BoxIcon icon,
                                        BoxButtons buttons) {
    const bool failure = icon == BoxIcon::Error;
    boxPlace = {line, failure};
    const HHOOK hook = SetWindowsHookExW(WH_CBT, PlaceLineBox, nullptr, GetCurrentThreadId());
    const BoxAnswer answer = Open(text, caption, icon, buttons, failure ? MB_TOPMOST : 0u);
    if (hook != nullptr) {
        UnhookWindowsHookEx(hook);
    }
    boxPlace = {};
    return answer;
}

BoxAnswer Win32MessageBoxes::Show(const std::string& text, const std::string& caption, BoxIcon icon,
                                  BoxButtons buttons) {
    return Open(text, caption, icon, buttons, 0);
}

BoxAnswer Win32MessageBoxes::Open(const std::string& text, const std::string& caption, BoxIcon icon,
                                  BoxButtons buttons, UINT extraStyle) {
    const int answer = MessageBoxExW(
        owner_, WideFromUtf8(WindowBoxText(text)).c_str(), WideFromUtf8(caption).c_str(),
        static_cast<UINT>(icon) | static_cast<UINT>(buttons) | extraStyle, kLanguageId);
    if (answer != 0) {
        return static_cast<BoxAnswer>(answer);
    }
    // A box that could not be shown counts as refused.
    switch (buttons) {
        case BoxButtons::OkCancel:
            return BoxAnswer::Cancel;
        case BoxButtons::YesNo:
            return BoxAnswer::No;
        case BoxButtons::Ok:
            break;
    }
    return BoxAnswer::Ok;
}

}  // namespace varnholt
