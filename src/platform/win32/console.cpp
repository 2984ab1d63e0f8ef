#include "platform/console.h"

#include <windows.h>

#include <iostream>

#include "platform/win32/wide_console_buffer.h"

namespace varnholt {
namespace {

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Standard output or error, written in UTF-16 to its console.
void WriteWide(std::ostream& stream, DWORD which) {
    HANDLE handle = GetStdHandle(which);
    if (!IsConsole(handle)) {
        return;  // a file or a pipe takes the UTF-8 bytes as they are
    }
    // Never deleted: the stream flushes into it until the very end of the process.
    auto* buffer = new WideConsoleBuffer([handle](std::wstring_view text) {
        DWORD written = 0;
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    });
    stream.rdbuf(buffer);
}

}  // namespace

ConsoleRedraw OutputRedraw() {
    // Escape sequences are not taken by every console host (Wine's prints them as text): the
    // line is written over instead.
    return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)) ? ConsoleRedraw::CarriageReturn
                                                      : ConsoleRedraw::None;
}

int ConsoleColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
        return 0;
    }
    return info.srWindow.Right - info.srWindow.Left + 1;
}

bool InputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

void PrepareConsoleOutput() {
    WriteWide(std::cout, STD_OUTPUT_HANDLE);
    WriteWide(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace varnholt
