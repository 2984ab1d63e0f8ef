#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/request_kind.h"

namespace varnholt::sim {

enum class FaultAction {
    Silence,        // the request is ignored: not carried out, not answered
    Delay,          // the reply comes value ms later
    DiagError,      // a DIAG error reply with code value instead of the reply
    Nak,            // a DLOAD NAK with reason value instead of the reply
    NvStatus,       // the NV reply carries status value; the item is not touched
    StreamError,    // a streaming error reply with code value instead of the reply
    CorruptCrc,     // the reply's FCS is wrong
    NoOpeningFlag,  // the reply lacks its opening flag
    NoClosingFlag,  // the reply lacks its closing flag
    Split,          // the reply comes in two halves, the second value ms (default 60) later
    MergeWithNext,  // the reply is held back and comes in one piece with the next reply
    Trickle,        // the reply comes one byte at a time, value ms (default 5) apart
    Twice,          // the reply comes a second time, value ms after the first
    DropReply,      // the request is carried out but not answered
    CheckResult,    // the download check answers with result value
    AtError,        // the AT command is answered ERROR
    NeverReturn,    // (restart) the modem stays gone
    Renumber,       // (restart) it comes back as DIAG port value and AT port value2
    Replug,         // (restart) it comes back in another socket: elsewhere on the bus, new ports
};

// One injected fault: which occurrences of a request kind it hits and what it does to them.
struct Fault {
    RequestKind kind = RequestKind::DiagEsn;
    std::optional<uint16_t> item{};  // NV requests of this item only, counted per item
    uint32_t first = 1;              // the first occurrence hit, counted from 1
    uint32_t times = 1;              // occurrences hit from there on; 0 hits every later one
    FaultAction action = FaultAction::Silence;
    uint32_t value = 0;
    uint32_t value2 = 0;
};

// The text form used on the command line: kind[#item][@first[+times|*]|*]=action[:value[,value2]]
// for example "nvread#22@3=nvstatus:5", "hello*=silence", "restart@1=renumber:20,21".
std::optional<Fault> ParseFault(std::string_view text);
// Why the fault could never change anything, such as a DLOAD NAK asked of a streaming request or
// an NV status of a request without one; empty when it can fire.
std::string FaultNeverFires(const Fault& fault);
// The action names of the text form, for help texts.
std::string FaultActionNames();

// Counts the requests of each kind (and of each NV item) and tells which faults an occurrence hits.
class FaultPlan {
  public:
    // Occurrences are counted from the moment the fault is added.
    void Add(const Fault& fault);
    std::vector<Fault> Hit(RequestKind kind, std::optional<uint16_t> item);

  private:
    static bool Covers(const Fault& fault, uint32_t occurrence);

    struct Entry {
        Fault fault;
        uint32_t countBefore;  // occurrences already seen when it was added
    };
    uint32_t Count(RequestKind kind, std::optional<uint16_t> item) const;

    std::vector<Entry> faults_;
    std::map<RequestKind, uint32_t> counts_;
    std::map<std::pair<RequestKind, uint16_t>, uint32_t> itemCounts_;
};

}  // namespace varnholt::sim
