#pragma once

namespace varnholt {

// Whether standard output is a terminal that can redraw a line in place (carriage return and
// the erase-line sequence); switches that on where the console needs it.
bool ConsoleRedrawsInPlace();

// Whether standard input is a terminal, where a question can be asked and answered.
bool InputIsTerminal();

}  // namespace varnholt
