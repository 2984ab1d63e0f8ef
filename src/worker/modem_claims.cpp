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

void ModemClaims::BeginJob(int line) {
    std::lock_guard lock(mutex_);
    active_.at(line) = true;
    job_.at(line) = true;
    claims_.at(line).ruledOut.clear();
}

void ModemClaims::EndJob(int line) {
    std::lock_guard lock(mutex_);
    job_.at(line) = false;
    claims_.at(line).ruledOut.clear();
}

std::string ModemClaims::ClaimOf(int line) {
    std::lock_guard lock(mutex_);
    return claims_.at(line).location;
}

std::optional<uint32_t> ModemClaims::EsnOf(int line) {
    std::lock_guard lock(mutex_);
    return claims_.at(line).esn;
}

// A zero is ignored, so a failed reading does not wipe out a number noted earlier.
void ModemClaims::NoteEsn(int line, uint32_t esn) {
    std::lock_guard lock(mutex_);
    Claim& claim = claims_.at(line);
    if (!claim.location.empty() && esn != 0) {
        claim.esn = esn;
    }
}

// A location held for an ESN query counts as taken too, not only a claimed one.
bool ModemClaims::TakenLocked(const std::string& location) const {
    return std::any_of(claims_.begin(), claims_.end(), [&](const Claim& claim) {
        return claim.location == location || claim.asking == location;
    });
}

// A job's modem that is not where it was may be any modem that came meanwhile.
bool ModemClaims::AwayLocked(int line, const std::vector<PresentModem>& present) const {
    const Claim& claim = claims_[line];
    return job_[line] && claim.esn && !claim.location.empty() && !Find(present, claim.location);
}

bool ModemClaims::FreeLocked(const PresentModem& modem,
                             const std::vector<PresentModem>& present) const {
    if (TakenLocked(modem.location)) {
        return false;
    }
    // A newcomer is withheld while any job's modem is away, until that job has ruled its location
    // out.
    for (int line = 0; line < kLineCount; ++line) {
        if (AwayLocked(line, present) && !claims_[line].ruledOut.contains(modem.location)) {
            return false;
        }
    }
    return true;
}

std::optional<PresentModem> ModemClaims::Match(int line, bool busy,
                                               const std::vector<PresentModem>& present) {
    std::lock_guard lock(mutex_);
    Claim& claim = claims_.at(line);
    if (!claim.location.empty()) {
        if (const PresentModem* own = Find(present, claim.location)) {
            claim.ruledOut.clear();
            return *own;
        }
        if (busy) {
            return std::nullopt;  // a job's modem is away for a restart: nobody else's meanwhile
        }
        // Drops the old ESN along with the location, so the idle line can take a different modem
        // in this same call.
        claim = {};
    }
    std::vector<const PresentModem*> free;
    for (const PresentModem& modem : present) {
        if (FreeLocked(modem, present)) {
            free.push_back(&modem);
        }
    }
    // The free modems go to the lines that look for one in line order, whichever asks first.
    size_t rank = 0;
    for (int other = 0; other < line; ++other) {
        if (active_[other] && claims_[other].location.empty()) {
            ++rank;
        }
    }
    if (rank >= free.size()) {
        return std::nullopt;
    }
    claim.location = free[rank]->location;
    return *free[rank];
}

std::vector<PresentModem> ModemClaims::Suspects(int line,
                                                const std::vector<PresentModem>& present) {
    std::lock_guard lock(mutex_);
    const Claim& claim = claims_.at(line);
    std::vector<PresentModem> suspects;
    if (!claim.esn || claim.location.empty() || Find(present, claim.location)) {
        return suspects;
    }
    for (const PresentModem& modem : present) {
        if (modem.diagPort && !claim.ruledOut.contains(modem.location) &&
            !TakenLocked(modem.location)) {
            suspects.push_back(modem);
        }
    }
    return suspects;
}

// Check and hold happen under one lock, so two lines cannot query the same modem. After true,
// Settle must follow to release the hold, even when no answer came.
bool ModemClaims::Reserve(int line, const PresentModem& suspect) {
    std::lock_guard lock(mutex_);
    if (TakenLocked(suspect.location)) {
        return false;
    }
    claims_.at(line).asking = suspect.location;
    return true;
}

bool ModemClaims::Settle(int line, const PresentModem& suspect, std::optional<uint32_t> esn) {
    std::lock_guard lock(mutex_);
    Claim& claim = claims_.at(line);
    claim.asking.clear();
    // No answer proves nothing, so the location is not ruled out and can be suspected again.
    if (!esn) {
        return false;
    }
    if (*esn != claim.esn) {
        claim.ruledOut.insert(suspect.location);
        return false;
    }
    claim.location = suspect.location;
    claim.ruledOut.clear();
    return true;
}

}  // namespace varnholt
