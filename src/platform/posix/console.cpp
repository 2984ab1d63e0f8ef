/*
 * Asks isatty whether standard output and input lead to a terminal.
 */
#include "platform/console.h"

#include <unistd.h>

namespace varnholt {

bool ConsoleRedrawsInPlace() {
    return isatty(STDOUT_FILENO) != 0;
}

bool InputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

}  // namespace varnholt
