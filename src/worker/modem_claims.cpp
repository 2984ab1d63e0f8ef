#include "worker/modem_claims.h"

#include <algorithm>

namespace varnholt {

namespace {

const PresentModem* Find(const std::vector<PresentModem>& present, const std::string& location) {
    auto found = std::find_if(present.begin(), present.end(), [&](const PresentModem& modem) {
        return modem.location == location;
    });
    return found == present.end() ? nullptr : &*found;
}

}  // namespace

void ModemClaims::Activate(int line) {
    std::lock_guard lock(mutex_);
    active_.at(line) = true;
}

std::string ModemClaims::ClaimOf(int line) {
    std::lock_guard lock(mutex_);
    return claims_.at(line);
}

std::optional<PresentModem> ModemClaims::Match(int line, bool busy,
                                               const std::vector<PresentModem>& present) {
    std::lock_guard lock(mutex_);
    std::string& claim = claims_.at(line);
    if (!claim.empty()) {
        if (const PresentModem* own = Find(present, claim)) {
            return *own;
        }
        if (busy) {
            return std::nullopt;  // a job's modem is away for a restart: nobody else's meanwhile
        }
        claim.clear();
    }
    std::vector<const PresentModem*> free;
    for (const PresentModem& modem : present) {
        const bool held = std::any_of(claims_.begin(), claims_.end(),
                                      [&](const std::string& c) { return c == modem.location; });
        if (!held) {
            free.push_back(&modem);
        }
    }
    // The free modems go to the lines that look for one in line order, whichever asks first.
    size_t rank = 0;
    for (int other = 0; other < line; ++other) {
        if (active_[other] && claims_[other].empty()) {
            ++rank;
        }
    }
    if (rank >= free.size()) {
        return std::nullopt;
    }
    claim = free[rank]->location;
    return *free[rank];
}

}  // namespace varnholt
