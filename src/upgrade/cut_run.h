#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "upgrade/upgrade_journal.h"

namespace varnholt {

class LineContext;

// What the tool knows of the modem on a line: the ESN it answered with (not when it sits in
// download mode or in the flash programmer) and its place on the USB bus.
struct ModemKey {
    std::optional<uint32_t> esn;
    std::string usbPlace;
};

// A journal found on disk, with the file it was read from.
struct FoundJournal {
    std::string path;
    UpgradeJournal journal;
};

// The journal files of every line, each once (lines may share an NV folder).
std::vector<std::string> JournalPaths(LineContext& context);

// Every journal the line can read. One that cannot be trusted is left out, and named in the
// line's log with why unless `quiet`.
std::vector<FoundJournal> ReadJournals(LineContext& context, bool quiet = false);

// Whether the journal is this modem's: by its ESN where both sides know it, else by its place.
bool JournalOfModem(const UpgradeJournal& journal, const ModemKey& key);

// The journal of an upgrade of this modem cut off between its EFS erase and the end of its
// restore: the rerun takes no backup and does what is left. The line's log says why.
std::optional<FoundJournal> FindCutRun(LineContext& context, const ModemKey& key);

// After a restore of `backupPath` into the line's modem: a cut run of that modem that waited only
// for this restore is closed, so that its backups are no longer refused.
void CloseRestoredCutRun(LineContext& context, const std::string& backupPath);

// What the line shows before START for a modem that answers DIAG and whose last upgrade was
// cut off mid-way: the repair text, or the restore text when only the restore is left. Reads
// the journals quietly: START names the ones it ignores.
std::optional<std::string> CutRunNotice(LineContext& context);

// The key of the modem on the line, as its line holds it: its USB place, and the ESN it last
// answered with when it answers DIAG now (asked nothing more).
ModemKey KeyOfLineModem(LineContext& context, bool answersDiag);

// Why a backup of this modem must not replace the file at `backupPath`: a journal says the
// modem is mid-upgrade (its items are erased), or that this file is the only copy of the items
// of a modem cut off mid-upgrade. Empty when it may.
std::string MidUpgradeBackupRefusal(LineContext& context, const ModemKey& key,
                                    const std::string& backupPath);

}  // namespace varnholt
