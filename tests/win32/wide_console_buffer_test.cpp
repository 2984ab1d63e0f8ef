#include "platform/win32/wide_console_buffer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace varnholt {
namespace {

// The letters reach the console as UTF-16, also when a letter's two bytes are flushed apart.
TEST(WideConsoleBufferTest, WholeLettersReachTheConsoleAsUtf16) {
    std::wstring console;
    std::vector<size_t> writes;
    WideConsoleBuffer buffer([&](std::wstring_view text) {
        console += text;
        writes.push_back(text.size());
    });
    std::ostream out(&buffer);
    const std::string text = "Återställ: å ä ö";
    const size_t cut = text.find(" ä") + 2;  // between the two bytes of the lone ä
    out << text.substr(0, cut) << std::flush;
    EXPECT_EQ(console, L"\u00c5terst\u00e4ll: \u00e5 ") << "half a letter was written";
    out << text.substr(cut) << "\n" << std::flush;
    EXPECT_EQ(console, L"\u00c5terst\u00e4ll: \u00e5 \u00e4 \u00f6\n");
    for (size_t size : writes) {
        EXPECT_GT(size, 0u);
    }
}

}  // namespace
}  // namespace varnholt
