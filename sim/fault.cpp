/*
 * Turns the text form of a fault into a Fault and decides which faults strike a given request.
 * Parsing cuts the text at its separators and gives nothing as soon as one part is malformed. A
 * FaultPlan keeps running counts per kind and per kind and item; Add notes the count at that
 * moment, and Hit, to be called once per request, raises the counts and compares each fault with
 * what came since.
 */
#include "sim/fault.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace varnholt::sim {

namespace {

// The array size must match the rows: a spare row would have an empty name, which an empty action
// text would then match.
constexpr std::array<std::pair<std::string_view, FaultAction>, 19> kActions = {{
    {"silence", FaultAction::Silence},
    {"delay", FaultAction::Delay},
    {"diagerror", FaultAction::DiagError},
    {"nak", FaultAction::Nak},
    {"nvstatus", FaultAction::NvStatus},
    {"streamerror", FaultAction::StreamError},
    {"badcrc", FaultAction::CorruptCrc},
    {"noopenflag", FaultAction::NoOpeningFlag},
    {"noclosingflag", FaultAction::NoClosingFlag},
    {"split", FaultAction::Split},
    {"merge", FaultAction::MergeWithNext},
    {"bytes", FaultAction::Trickle},
    {"twice", FaultAction::Twice},
    {"noreply", FaultAction::DropReply},
    {"checkresult", FaultAction::CheckResult},
    {"aterror", FaultAction::AtError},
    {"neverreturn", FaultAction::NeverReturn},
    {"renumber", FaultAction::Renumber},
    {"replug", FaultAction::Replug},
}};

// Reads decimal, or hexadecimal after 0x, so "0x10" is 16. The whole text must be used up: "",
// "0x", "5a" and values beyond 32 bits give nothing.
std::optional<uint32_t> Number(std::string_view text) {
    uint32_t value = 0;
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Cuts text at the first separator: text keeps what stands before it, the result is what follows.
// Nothing when there is no separator.
std::optional<std::string_view> SplitOff(std::string_view& text, char separator) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // The rest is taken before text is shortened. A separator at the very end gives an empty rest,
    // which differs from nothing.
    std::string_view rest = text.substr(at + 1);
    text = text.substr(0, at);
    return rest;
}

// "first", "first*", "first+times"
bool ParseOccurrences(std::string_view text, Fault& fault) {
    // A star means no end, stored as times 0: "3*" hits from the third on, while a bare "*" leaves
    // first at its default of 1.
    if (text.ends_with('*')) {
        text.remove_suffix(1);
        fault.times = 0;
        if (text.empty()) {
            return true;
        }
    }
    auto timesText = SplitOff(text, '+');
    auto first = Number(text);
    if (!first || *first == 0) {
        return false;
    }
    fault.first = *first;
    if (timesText) {
        auto times = Number(*timesText);
        // A count of 0 is refused because 0 stands for no end, and "3+2*" because it asks for both
        // a count and no end.
        if (!times || *times == 0 || fault.times == 0) {
            return false;
        }
        fault.times = *times;
    }
    return true;
}

// "action", "action:value", "action:value,value2"
bool ParseAction(std::string_view text, Fault& fault) {
    auto values = SplitOff(text, ':');
    auto known = std::find_if(kActions.begin(), kActions.end(),
                              [&](const auto& entry) { return entry.first == text; });
    if (known == kActions.end()) {
        return false;
    }
    fault.action = known->second;
    if (!values) {
        return true;
    }
    // Cut off first, so that only the first number is left in values: "20,21" gives value2 21,
    // then value 20.
    if (auto second = SplitOff(*values, ',')) {
        auto value2 = Number(*second);
        if (!value2) {
            return false;
        }
        fault.value2 = *value2;
    }
    auto value = Number(*values);
    if (!value) {
        return false;
    }
    fault.value = *value;
    return true;
}

}  // namespace

std::string FaultActionNames() {
    std::string names;
    for (auto [name, action] : kActions) {
        names += names.empty() ? "" : ", ";
        names += name;
    }
    return names;
}

// Works from the right: the action after "=", then the occurrences, then the item, until only the
// kind is left. "nvread#22@3=nvstatus:5" leaves "nvread#22@3", then "nvread#22", then "nvread".
std::optional<Fault> ParseFault(std::string_view text) {
    std::string_view selector = text;
    auto action = SplitOff(selector, '=');
    Fault fault;
    if (!action || !ParseAction(*action, fault)) {
        return std::nullopt;
    }
    std::string_view occurrences;
    if (auto at = selector.find_first_of("@*"); at != std::string_view::npos) {
        // The "@" is skipped but a star is kept, since ParseOccurrences needs to see it.
        occurrences = selector.substr(selector[at] == '@' ? at + 1 : at);
        selector = selector.substr(0, at);
        if (occurrences.empty() || !ParseOccurrences(occurrences, fault)) {
            return std::nullopt;
        }
    }
    if (auto itemText = SplitOff(selector, '#')) {
        auto item = Number(*itemText);
        if (!item || *item > 0xFFFF) {
            return std::nullopt;
        }
        fault.item = static_cast<uint16_t>(*item);
    }
    auto kind = ParseRequestKind(selector);
    if (!kind) {
        return std::nullopt;
    }
    fault.kind = *kind;
    return fault;
}

void FaultPlan::Add(const Fault& fault) {
    // With 5 requests already counted, the sixth is this fault's occurrence 1.
    faults_.push_back({fault, Count(fault.kind, fault.item)});
}

uint32_t FaultPlan::Count(RequestKind kind, std::optional<uint16_t> item) const {
    if (item) {
        auto it = itemCounts_.find({kind, *item});
        return it == itemCounts_.end() ? 0 : it->second;
    }
    auto it = counts_.find(kind);
    return it == counts_.end() ? 0 : it->second;
}

std::vector<Fault> FaultPlan::Hit(RequestKind kind, std::optional<uint16_t> item) {
    // Counted before the faults are checked, so that the present request is included and
    // occurrences start at 1.
    ++counts_[kind];
    if (item) {
        ++itemCounts_[{kind, *item}];
    }
    std::vector<Fault> hits;
    for (const auto& [fault, countBefore] : faults_) {
        if (fault.kind != kind || (fault.item && item != fault.item)) {
            continue;
        }
        // Counts by the fault's item, not the request's: a fault without an item goes by all
        // requests of its kind.
        if (Covers(fault, Count(kind, fault.item) - countBefore)) {
            hits.push_back(fault);
        }
    }
    return hits;
}

bool FaultPlan::Covers(const Fault& fault, uint32_t occurrence) {
    // Must come first, as the unsigned subtraction below would wrap. With first 3 and times 2,
    // occurrences 3 and 4 give 0 and 1 and are hit; 5 gives 2 and is not.
    if (occurrence < fault.first) {
        return false;
    }
    return fault.times == 0 || occurrence - fault.first < fault.times;
}

}  // namespace varnholt::sim
