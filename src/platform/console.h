#pragma once

namespace varnholt {

// How standard output can redraw a line in place.
enum class ConsoleRedraw {
    None,            // a file or a pipe: every change is a line of its own
    CarriageReturn,  // a terminal that takes no escape sequences: the line is written over
    Escapes,         // a terminal that takes the erase-line and cursor-movement sequences
};

// How standard output redraws; switches on what the console needs for it. A terminal that calls
// itself dumb, and the Windows console, which not every host takes escape sequences in, get no
// escape sequences.
ConsoleRedraw OutputRedraw();

// The width of the terminal on standard output in columns now, 0 when it is not known. Asked
// anew whenever the line is redrawn, so that the line follows the terminal's changes.
int ConsoleColumns();

// Whether standard input is a terminal, where a question can be asked and answered.
bool InputIsTerminal();

// Makes the program's UTF-8 texts come out right on standard output and error: a console that
// takes another code page is written in UTF-16; a file or a pipe gets the UTF-8 bytes.
void PrepareConsoleOutput();

}  // namespace varnholt
