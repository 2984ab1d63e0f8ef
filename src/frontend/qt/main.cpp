// varnholt-window: the program in its Qt window. `varnholt` hands a window run to it with the
// same command line, so that a terminal run never loads Qt.
#include "frontend/cli/terminal_options.h"
#include "frontend/qt/run_window.h"

int main(int argc, char** argv) {
    varnholt::TerminalOptions options;
    if (const std::optional<int> exitCode = varnholt::ParseTerminalOptions(argc, argv, options)) {
        return *exitCode;
    }
    return varnholt::RunWindow(argc, argv, options);
}
