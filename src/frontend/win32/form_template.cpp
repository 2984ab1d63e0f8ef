#include "frontend/win32/form_template.h"

#include <commctrl.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace varnholt {

namespace {

// Appends 16-bit words; items of a template start on DWORD boundaries.
class TemplateWriter {
  public:
    void Word(uint16_t value) { words_.push_back(value); }
    // The low word goes first: 0x00010002 is stored as 0x0002, 0x0001, the order that Finish
    // relies on when it joins pairs again.
    void Dword(uint32_t value) {
        Word(static_cast<uint16_t>(value & 0xFFFF));
        Word(static_cast<uint16_t>(value >> 16));
    }
    void Text(const std::wstring& text) {
        for (wchar_t c : text) {
            Word(static_cast<uint16_t>(c));
        }
        Word(0);
    }
    void AlignToDword() {
        if (words_.size() % 2 != 0) {
            Word(0);
        }
    }
    // Pads before halving, so that an odd last word is not lost: 5 words become 6 and give 3
    // values. Returning uint32_t elements is what gives the template its DWORD alignment in
    // memory.
    std::vector<uint32_t> Finish() {
        AlignToDword();
        std::vector<uint32_t> result(words_.size() / 2);
        for (size_t i = 0; i < result.size(); ++i) {
            result[i] = words_[2 * i] | static_cast<uint32_t>(words_[2 * i + 1]) << 16;
        }
        return result;
    }

  private:
    std::vector<uint16_t> words_;
};

// The form lives inside the frame, as a form view does.
constexpr DWORD kFormStyle = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT;

}  // namespace

ControlClass ClassOfControl(const ControlDescription& control) {
    // A control never paints over one before it in the form, which lies above it: the maker
    // logo overlaps the first heading by the form's numbers and stays whole.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (control.visible) {
        style |= WS_VISIBLE;
    }
    if (!control.enabled) {
        style |= WS_DISABLED;
    }
    switch (control.kind) {
        case ControlKind::Picture:
            // The image fills the picture's rectangle, so the form keeps its layout.
            return {L"Static", style | SS_BITMAP | SS_REALSIZECONTROL};
        case ControlKind::Text:
            return {L"Static", style | SS_LEFT | SS_NOPREFIX};
        case ControlKind::CentredText:
            return {L"Static", style | SS_CENTER | SS_NOPREFIX};
        case ControlKind::PushButton:
            return {L"Button", style | WS_TABSTOP | BS_PUSHBUTTON |
                                   ((control.style & kFlatButton) != 0 ? BS_FLAT : 0)};
        case ControlKind::ProgressBar:
            return {PROGRESS_CLASSW,
                    style | ((control.style & kSmoothProgress) != 0 ? PBS_SMOOTH : 0) |
                        ((control.style & kBorderedProgress) != 0 ? WS_BORDER : 0)};
    }
    return {L"Static", style};
}

std::vector<uint32_t> BuildFormTemplate(FormLayout layout) {
    const FormDescription& form = UpgradeForm(layout);
    const std::span<const ControlDescription> controls = FormControls(layout);
    TemplateWriter out;
    out.Word(1);       // dlgVer
    out.Word(0xFFFF);  // signature of the extended template
    out.Dword(0);      // helpID
    out.Dword(0);      // exStyle
    out.Dword(kFormStyle);
    // Must equal the number of items the loop below writes, since the dialog manager reads exactly
    // that many.
    out.Word(static_cast<uint16_t>(controls.size()));
    out.Word(0);
    out.Word(0);
    out.Word(static_cast<uint16_t>(form.widthDu));
    out.Word(static_cast<uint16_t>(form.heightDu));
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Word(0);  // no title
    // The font fields from here to the font name belong in the header only because kFormStyle has
    // DS_SETFONT; without that style they would be read as the start of the first item.
    out.Word(static_cast<uint16_t>(form.fontPoints));
    out.Word(FW_NORMAL);
    out.Word(0);  // not italic, default character set
    out.Text(WideFromUtf8(form.fontName));

    for (const ControlDescription& control : controls) {
        const ControlClass kind = ClassOfControl(control);
        // Class names and texts vary in length, so the previous item or the header may end on an
        // odd word. The padding goes before an item, and Finish pads after the last one.
        out.AlignToDword();
        out.Dword(0);  // helpID
        out.Dword(0);  // exStyle
        out.Dword(kind.style);
        out.Word(static_cast<uint16_t>(control.rect.left));
        out.Word(static_cast<uint16_t>(control.rect.top));
        out.Word(static_cast<uint16_t>(control.rect.width));
        out.Word(static_cast<uint16_t>(control.rect.height));
        out.Dword(static_cast<uint32_t>(control.id));
        out.Text(kind.className);
        if (control.kind == ControlKind::Picture && control.bitmap != 0) {
            // 0xFFFF in place of a string says that a resource number follows. A picture whose
            // bitmap is 0 takes the text branch instead.
            out.Word(0xFFFF);  // the picture's bitmap by resource id
            out.Word(static_cast<uint16_t>(control.bitmap));
        } else {
            out.Text(WideFromUtf8(control.text));
        }
        out.Word(0);  // no creation data
    }
    return out.Finish();
}

}  // namespace varnholt
