#include "frontend/win32/win32_message_boxes.h"

#include "platform/win32/wide_text.h"
#include "ui/text_translations.h"

namespace varnholt {

namespace {

// The user's own language for the buttons. The value 1 would ask for Arabic, which mirrors the
// whole box and cuts off the start of the Swedish text wherever that language is present.
constexpr WORD kLanguageId = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);

}  // namespace

BoxAnswer Win32MessageBoxes::Show(const std::string& text, const std::string& caption, BoxIcon icon,
                                  BoxButtons buttons) {
    const int answer = MessageBoxExW(
        owner_, WideFromUtf8(WindowBoxText(text)).c_str(), WideFromUtf8(caption).c_str(),
        static_cast<UINT>(icon) | static_cast<UINT>(buttons), kLanguageId);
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
