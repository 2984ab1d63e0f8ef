#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "worker/line_state.h"

namespace varnholt {

// A modem as the drivers' registry shows it: where it sits on the USB bus, and its ports.
struct PresentModem {
    std::string location;
    std::optional<int> diagPort;
    std::optional<int> dataPort;
};

// Which line drives which modem, so that no modem is driven by two lines and a modem that comes
// back under new port numbers (a restart, a re-plug) is found again by its line. A line keeps
// the modem it took by the modem's USB location; while a job runs on the line the claim stays
// even when the modem is gone, and an idle line lets go of a modem that has gone. A modem that
// no line holds goes to the first line that looks for one. Thread-safe.
class ModemClaims {
  public:
    // The line runs a search or a job, so it counts among the lines that look for a modem.
    void Activate(int line);
    // The modem the line drives among those present (the most recently added first); nothing
    // when none of them is, or may become, its own.
    std::optional<PresentModem> Match(int line, bool busy,
                                      const std::vector<PresentModem>& present);
    // The location the line holds, empty for none.
    std::string ClaimOf(int line);

  private:
    std::mutex mutex_;
    std::array<std::string, kLineCount> claims_;
    std::array<bool, kLineCount> active_{};
};

}  // namespace varnholt
