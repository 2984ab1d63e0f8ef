#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace varnholt {

ConsoleRedraw OutputRedraw() {
    if (isatty(STDOUT_FILENO) == 0) {
        return ConsoleRedraw::None;
    }
    const char* term = std::getenv("TERM");
    return term != nullptr && std::string_view(term) == "dumb" ? ConsoleRedraw::CarriageReturn
                                                               : ConsoleRedraw::Escapes;
}

int ConsoleColumns() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

bool InputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

void PrepareConsoleOutput() {}  // terminals here take UTF-8

}  // namespace varnholt
