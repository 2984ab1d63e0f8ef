#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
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
// the modem it took by the modem's USB location and the ESN it answered with; while a job runs
// on the line the claim stays even when the modem is gone, and an idle line lets go of a modem
// that has gone. A job's modem that comes back elsewhere (plugged into another socket) is found
// by asking the modems no line holds for their ESN; until its line has asked a new modem, no
// other line takes that one. A modem that no line holds goes to the first line that looks for
// one. Thread-safe.
class ModemClaims {
  public:
    // The line runs a search or a job, so it counts among the lines that look for a modem.
    void Activate(int line);
    // A job runs on the line from its start to its return; meanwhile its modem is its own even
    // where it shows up elsewhere.
    void BeginJob(int line);
    void EndJob(int line);
    // The modem the line drives among those present (the most recently added first), where it
    // was; nothing when none of them is, or may become, its own.
    std::optional<PresentModem> Match(int line, bool busy,
                                      const std::vector<PresentModem>& present);
    // The modem the line holds answered with this ESN; 0 tells nothing.
    void NoteEsn(int line, uint32_t esn);

    // For a line whose modem is not where it was: the present modems that may be it, to be asked
    // for their ESN one at a time. Empty when its ESN is unknown.
    std::vector<PresentModem> Suspects(int line, const std::vector<PresentModem>& present);
    // Keeps every other line off the suspect while the line asks it; false when another line
    // holds or asks it by now.
    bool Reserve(int line, const PresentModem& suspect);
    // What the reserved suspect answered, nothing for silence: true when it is the line's modem,
    // which the line then holds at its new place. Another modem's answer rules it out for the
    // line; a silent one is asked again later, as a modem that has just come back may be.
    bool Settle(int line, const PresentModem& suspect, std::optional<uint32_t> esn);

    // The location the line holds, empty for none.
    std::string ClaimOf(int line);
    // The ESN the line's modem answered with, where it did.
    std::optional<uint32_t> EsnOf(int line);

  private:
    struct Claim {
        std::string location;  // empty: none
        std::optional<uint32_t> esn;
        std::string asking;              // the suspect the line is asking
        std::set<std::string> ruledOut;  // where its job found another modem than its own
    };
    bool TakenLocked(const std::string& location) const;
    bool AwayLocked(int line, const std::vector<PresentModem>& present) const;
    bool FreeLocked(const PresentModem& modem, const std::vector<PresentModem>& present) const;

    std::mutex mutex_;
    std::array<Claim, kLineCount> claims_;
    std::array<bool, kLineCount> active_{};
    std::array<bool, kLineCount> job_{};
};

}  // namespace varnholt
