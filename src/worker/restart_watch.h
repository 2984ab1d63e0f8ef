#pragma once

namespace varnholt {

class LineContext;

// Follows the line's modem through a restart by what the registry and the modem show: the DIAG
// port the line knew is no longer listed, then the modem's ports are found again and its DIAG
// port answers. Made just before the restart is asked for; a DIAG port that is not listed then
// is never seen to go.
class RestartWatch {
  public:
    explicit RestartWatch(LineContext& context);

    // The DIAG port has left the registry (now or at an earlier look).
    bool Gone();
    // Gone, and the modem's ports are found again; their numbers are in the line's record.
    bool Back();
    // Back, and the modem answers on its DIAG port.
    bool Answers();

  private:
    LineContext& context_;
    const int diagPort_;
    const bool listedAtStart_;
    bool gone_ = false;
    bool back_ = false;
};

}  // namespace varnholt
