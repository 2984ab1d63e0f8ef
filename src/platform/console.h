#pragma once

namespace varnholt {

// Whether standard output is a terminal that can redraw a line in place (carriage return and
// the erase-line sequence); switches that on where the console needs it.
bool ConsoleRedrawsInPlace();

}  // namespace varnholt
