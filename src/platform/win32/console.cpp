/*
 * Tells whether standard output and input are consoles, and switches on escape sequences for
 * output.
 */
#include "platform/console.h"

#include <windows.h>

namespace varnholt {

bool ConsoleRedrawsInPlace() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) {
        return false;  // redirected to a file or a pipe
    }
    // Keeps the other mode bits; the call fails where the console cannot handle escape sequences.
    return SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool InputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

}  // namespace varnholt
