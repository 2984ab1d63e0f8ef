// The boxes of several lines in the Windows window: each lies apart from the others, a failure box
// stays above the success boxes of other lines, and answering one leaves the others open.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "frontend/win32/win32_message_boxes.h"
#include "platform/win32/wide_text.h"

namespace varnholt {
namespace {

// The same text in both boxes gives them the same size, so Windows would put them in one place.
const std::string kText = "Uppdatering klar! Uppdateringen tog 1 minuter och 26 sekunder.";

HWND AwaitBox(const std::string& caption) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const HWND box = FindWindowW(L"#32770", WideFromUtf8(caption).c_str());
        if (box != nullptr && IsWindowVisible(box)) {
            return box;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
}

bool OnTop(HWND window) {
    return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void PressOk(HWND box) {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

TEST(LineBoxesTest, EachLinesBoxLiesApartAndAFailureStaysAboveTheOthers) {
    Win32MessageBoxes boxes;
    std::thread passed([&] {
        boxes.ShowOfLine(0, kText, "Linje 1 – Gratulerar", BoxIcon::Information, BoxButtons::Ok);
    });
    std::thread failed(
        [&] { boxes.ShowOfLine(2, kText, "Linje 3 – Fel", BoxIcon::Error, BoxButtons::Ok); });
    const HWND success = AwaitBox("Linje 1 – Gratulerar");
    const HWND failure = AwaitBox("Linje 3 – Fel");
    ASSERT_NE(success, nullptr);
    ASSERT_NE(failure, nullptr);

    RECT first{};
    RECT third{};
    GetWindowRect(success, &first);
    GetWindowRect(failure, &third);
    EXPECT_EQ(third.left - first.left, 2 * kLineBoxStep);
    EXPECT_EQ(third.top - first.top, 2 * kLineBoxStep);
    EXPECT_TRUE(OnTop(failure));
    EXPECT_FALSE(OnTop(success));

    PressOk(success);
    passed.join();
    EXPECT_TRUE(IsWindowVisible(failure)) << "OK on one line's box closes no other";
    PressOk(failure);
    failed.join();
}

}  // namespace
}  // namespace varnholt
