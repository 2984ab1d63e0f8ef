#pragma once

namespace varnholt {

class LineContext;
class PausableThread;

// The body of a line's search thread: keeps finding the modem's ports, opening them and probing
// the modem, and shows what it found. A round never stops inside an exchange with the modem;
// the thread is held only between rounds.
void RunSearchRounds(LineContext& context, PausableThread& thread);

}  // namespace varnholt
