#include "platform/win32/wide_text.h"
#include "ui/form_description.h"
#include "window_fixture.h"

#include <commctrl.h>

namespace varnholt {
namespace {

// Dialog base units of the form's font, worked out the way the dialog manager does it: the
// font's height, and the mean width of the Latin letters.
SIZE FormBaseUnits() {
    const FormDescription& form = UpgradeForm();
    HDC screen = GetDC(nullptr);
    // A negative height asks for the character height without internal leading, in pixels. Points
    // are 72 to the inch, so 8 points at 96 DPI would give -11 (10.67 rounded).
    HFONT font = CreateFontW(-MulDiv(form.fontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0,
                             0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                             WideFromUtf8(form.fontName).c_str());
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    GetTextExtentPoint32W(screen, letters, 52, &extent);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    // 52 letters are measured, so the width over 26 is twice the mean, and adding 1 before halving
    // rounds it to the nearest pixel: an extent of 338 gives 13, then 14 / 2 = 7 for a mean of
    // 6.5.
    return {(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

// A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
// height. Position and size are rounded apart and then added, which can differ by a pixel from
// rounding the far edge: with a base width of 6, left 5 and width 5 each become 8, so the right
// edge is 16, though 10 units in one go would be 15.
RECT ToPixels(const DialogRect& rect, SIZE base) {
    const int left = MulDiv(rect.left, base.cx, 4);
    const int top = MulDiv(rect.top, base.cy, 8);
    return {left, top, left + MulDiv(rect.width, base.cx, 4),
            top + MulDiv(rect.height, base.cy, 8)};
}

// The window's rectangle in the form's client coordinates. A RECT is laid out as two POINTs, hence
// the count of 2, which moves both corners in one call.
RECT RectInForm(HWND control, HWND form) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return name;
}

// Rectangles are compared as text such as "10,20-60,34", so that a failed check prints both sets
// of edges readably.
std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// Both layouts; the operator's stays exactly as it always was.
class FormGeometryTest : public WindowFixture, public testing::WithParamInterface<FormLayout> {
  protected:
    // Set in the constructor, so the layout is chosen before a test body opens the window.
    FormGeometryTest() { layout_ = GetParam(); }
};

// True for the texts that the view overwrites at run time; for these the test asks ShownText what
// to expect and does not use the text in the form description.
bool IsLineText(int id) {
    for (int line = 0; line < kLineCount; ++line) {
        const LineControls& c = ControlsOfLine(line);
        if (id == c.diagPortText || id == c.phoneText || id == c.statusText) {
            return true;
        }
    }
    return false;
}

// What the view has written into a line's texts by the time START is enabled, where that is
// known: line 0's modem and status, and the lines without a port.
std::optional<std::string> ShownText(int id, const std::string& phoneText) {
    if (id == ControlsOfLine(0).phoneText) {
        return phoneText;
    }
    if (id == ControlsOfLine(0).statusText) {
        return "Ready,Now press the button DOWNLOAD to start the update";
    }
    for (int line = 1; line < kLineCount; ++line) {
        if (id == ControlsOfLine(line).phoneText || id == ControlsOfLine(line).diagPortText) {
            return "NULL";
        }
    }
    return std::nullopt;
}

// Stop buttons are expected to be disabled while no run is going on, whatever the form description
// says of them.
bool IsStopButton(int id) {
    for (int line = 0; line < kLineCount; ++line) {
        if (id == ControlsOfLine(line).stopButton) {
            return true;
        }
    }
    return false;
}

// Waiting for START first matters: the expected texts and enabled states below are those of a
// window that has found its modem and is idle.
TEST_P(FormGeometryTest, EveryControlIsWhereTheFormPutsItWithItsKindTextAndState) {
    ASSERT_TRUE(OpenWindow());
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(Control(1008)); })) << "START never enabled";
    const SIZE base = FormBaseUnits();

    // The form's children in creation order are the form description's controls in order.
    std::vector<HWND> children;
    for (HWND child = GetWindow(Form(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    const auto controls = FormControls(layout_);
    // Must stop the test on a mismatch, as the loop below indexes both lists with the same i.
    ASSERT_EQ(children.size(), controls.size());
    const std::string phoneText = modem_->Report().firmware.buildId;
    for (size_t i = 0; i < controls.size(); ++i) {
        const ControlDescription& c = controls[i];
        HWND window = children[i];
        SCOPED_TRACE("control " + std::to_string(c.id) + " \"" + std::string(c.text) + "\"");
        if (c.id != kNoControlId) {
            EXPECT_EQ(GetDlgCtrlID(window), c.id);
        }
        // The control's own style bit is read, since IsWindowVisible would also depend on the
        // windows above it.
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        EXPECT_EQ((style & WS_VISIBLE) != 0, c.visible);
        switch (c.kind) {
            case ControlKind::PushButton:
                EXPECT_EQ(_wcsicmp(ClassOf(window).c_str(), L"Button"), 0);
                EXPECT_EQ((style & BS_FLAT) != 0, (c.style & kFlatButton) != 0);
                break;
            case ControlKind::ProgressBar:
                EXPECT_EQ(_wcsicmp(ClassOf(window).c_str(), PROGRESS_CLASSW), 0);
                EXPECT_NE(style & PBS_SMOOTH, 0);
                // Its border is not looked at: Wine's bar drops WS_BORDER and draws its own.
                EXPECT_EQ(SendMessageW(window, PBM_GETRANGE, TRUE, 0), UpgradeForm().progressLow);
                // The wParam picks the limit: TRUE above asks for the low one, FALSE for the high
                // one.
                EXPECT_EQ(SendMessageW(window, PBM_GETRANGE, FALSE, 0), UpgradeForm().progressHigh);
                break;
            case ControlKind::CentredText:
                EXPECT_EQ(style & SS_TYPEMASK, SS_CENTER);
                break;
            case ControlKind::Text:
                // The static types are values within the mask, not separate flags. SS_LEFT is 0,
                // so only comparing the whole masked field can confirm it.
                EXPECT_EQ(style & SS_TYPEMASK, SS_LEFT);
                break;
            case ControlKind::Picture:
                EXPECT_EQ(style & SS_TYPEMASK, SS_BITMAP);
                break;
        }
        // For a hidden control only its id, visibility and kind are checked; place, state, text
        // and font are not.
        if (!c.visible) {
            continue;
        }
        EXPECT_EQ(Describe(RectInForm(window, Form())), Describe(ToPixels(c.rect, base)));
        const bool start = c.id == ControlsOfLine(0).startButton;
        EXPECT_EQ(IsWindowEnabled(window) != FALSE, start || (c.enabled && !IsStopButton(c.id)));
        if (c.kind == ControlKind::Picture) {
            // A line's state picture stays empty until the line's first run.
            EXPECT_EQ(SendMessageW(window, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0, c.bitmap != 0);
        } else if (IsLineText(c.id)) {
            if (const std::optional<std::string> shown = ShownText(c.id, phoneText)) {
                EXPECT_EQ(TextOf(window), *shown);
            }
        } else if (c.kind != ControlKind::ProgressBar) {
            EXPECT_EQ(TextOf(window), c.text);
        }
        if (c.font == ControlFont::Heading) {
            LOGFONTW font{};
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font,
                       &font);
            // Its height is given for 96 DPI.
            HDC screen = GetDC(nullptr);
            EXPECT_EQ(font.lfHeight, MulDiv(UpgradeForm().headingFontHeight,
                                            GetDeviceCaps(screen, LOGPIXELSY), 96));
            ReleaseDC(nullptr, screen);
            EXPECT_EQ(font.lfWeight, UpgradeForm().headingFontWeight);
            // The low bits of this field hold the pitch; the mask leaves the font family alone.
            EXPECT_EQ(font.lfPitchAndFamily & 0xF0, FF_SWISS);
            EXPECT_EQ(Utf8FromWide(font.lfFaceName), UpgradeForm().headingFontName);
        }
    }
}

TEST_P(FormGeometryTest, TheFrameFitsTheFormAndCannotBeResized) {
    ASSERT_TRUE(OpenWindow());
    const SIZE base = FormBaseUnits();
    RECT client{};
    GetClientRect(Frame(), &client);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height, to be
    // compared with the form's size in pixels.
    EXPECT_EQ(client.right, MulDiv(UpgradeForm(layout_).widthDu, base.cx, 4));
    EXPECT_EQ(client.bottom, MulDiv(UpgradeForm(layout_).heightDu, base.cy, 8));
    EXPECT_EQ(TextOf(Frame()), "Installationsanvisningar");
    EXPECT_EQ(GetMenu(Frame()), nullptr);
    EXPECT_TRUE(IsWindowVisible(Frame()));
    const LONG_PTR style = GetWindowLongPtrW(Frame(), GWL_STYLE);
    EXPECT_NE(style & WS_CAPTION, 0);
    EXPECT_NE(style & WS_SYSMENU, 0);
    for (LONG_PTR absent :
         {WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_VSCROLL, WS_HSCROLL}) {
        EXPECT_EQ(style & absent, 0) << std::hex << absent;
    }
    // Sent in zeroed, so the screen-sized maximum checked below can only have been filled in while
    // the message was handled.
    MINMAXINFO limits{};
    SendMessageW(Frame(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 0);
    EXPECT_EQ(limits.ptMinTrackSize.y, 0);
    EXPECT_EQ(limits.ptMaxTrackSize.x, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(limits.ptMaxTrackSize.y, GetSystemMetrics(SM_CYSCREEN));
}

// Wine takes the DPI from the user's registry when a process starts: the operator's form is
// checked once more in a process started at 144 DPI, where a heading of a fixed pixel height
// would come out smaller than the text under it.
TEST(FormAtHighDpiTest, EveryControlIsWhereTheFormPutsItAt144Dpi) {
    HKEY desktop = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &desktop, nullptr),
              ERROR_SUCCESS);
    DWORD before = 0;
    DWORD size = sizeof before;
    // Remembers whether the value existed at all, since putting things back means rewriting the
    // old number in one case and deleting the value in the other.
    const bool had = RegQueryValueExW(desktop, L"LogPixels", nullptr, nullptr,
                                      reinterpret_cast<BYTE*>(&before), &size) == ERROR_SUCCESS;
    const DWORD dpi = 144;
    RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                   sizeof dpi);

    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // The filter is made of the instantiation's prefix, the start of the test's name and the
    // layout suffix returned at the end of this file; renaming one of them means changing it here
    // too.
    std::wstring command = L"\"" + std::wstring(program) +
                           L"\" --gtest_filter=Layouts/FormGeometryTest.EveryControl*/Operator";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // With handle inheritance switched on in the call below, the child's gtest output lands in
    // this process's own output.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    const bool started = CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &child) != FALSE;
    DWORD status = 1;
    if (started) {
        WaitForSingleObject(child.hProcess, INFINITE);
        GetExitCodeProcess(child.hProcess, &status);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
    // The user's setting is put back before the result is asserted, because a failing ASSERT
    // leaves the test at once.
    if (had) {
        RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before),
                       sizeof before);
    } else {
        RegDeleteValueW(desktop, L"LogPixels");
    }
    RegCloseKey(desktop);
    ASSERT_TRUE(started) << "error " << GetLastError();
    EXPECT_EQ(status, 0u) << "the form at 144 DPI: see the output above";
}

// The version the upgrade leaves in the modem, whole in the phone text of every row.
TEST_P(FormGeometryTest, TheNewFirmwareVersionFitsItsRow) {
    ASSERT_TRUE(OpenWindow());
    const std::wstring version = L"NORDVIKDASTEL_M6246_V1.0.0B10_20090302";
    const int lines = layout_ == FormLayout::Production ? kLineCount : 1;
    for (int line = 0; line < lines; ++line) {
        HWND text = Control(ControlsOfLine(line).phoneText);
        HDC dc = GetDC(text);
        const HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(dc, version.c_str(), static_cast<int>(version.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(text, dc);
        RECT client{};
        GetClientRect(text, &client);
        EXPECT_LE(size.cx, client.right) << "line " << line + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FormGeometryTest,
                         testing::Values(FormLayout::Operator, FormLayout::Production),
                         [](const testing::TestParamInfo<FormLayout>& info) {
                             // The returned word becomes the last part of the test's name, as in
                             // EveryControl.../Operator, and the 144 DPI test selects by it.
                             return info.param == FormLayout::Operator ? "Operator" : "Production";
                         });

}  // namespace
}  // namespace varnholt
