#include "upgrade/cut_run.h"

#include <algorithm>

#include "worker/line_context.h"
#include "worker/line_record.h"
#include "worker/line_status.h"
#include "worker/modem_stage.h"
#include "worker/workbench.h"

namespace varnholt {
namespace {

const char* PhaseText(JournalPhase phase) {
    switch (phase) {
        case JournalPhase::EfsErased:
            return "after its EFS erase, before every image was written";
        case JournalPhase::ImagesWritten:
        case JournalPhase::Restarted:
            return "after its images were written, before its NV restore";
        case JournalPhase::RestoreBegun:
            return "during its NV restore";
        default:
            return "";
    }
}

std::string ModemText(const UpgradeJournal& journal) {
    std::string text;
    if (journal.imei) {
        text = "IMEI " + *journal.imei;
    }
    if (journal.esn) {
        char esn[16];
        std::snprintf(esn, sizeof esn, "%08x", static_cast<unsigned>(*journal.esn));
        text += (text.empty() ? "ESN " : ", ESN ") + std::string(esn);
    }
    if (!journal.usbPlace.empty()) {
        text += (text.empty() ? "USB place " : ", USB place ") + journal.usbPlace;
    }
    return text.empty() ? "an unknown modem" : text;
}

}  // namespace

std::vector<std::string> JournalPaths(LineContext& context) {
    std::vector<std::string> paths;
    auto add = [&](LineContext& line) {
        const std::string backup = RecordText(line.Record().nvBackupFilePath);
        if (backup.empty()) {
            return;
        }
        const std::string path = JournalPathFor(backup);
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) {
            paths.push_back(path);
        }
    };
    add(context);  // the line's own first
    for (int line = 0; line < kLineCount; ++line) {
        add(context.Bench().Line(line));
    }
    return paths;
}

std::vector<FoundJournal> ReadJournals(LineContext& context, bool quiet) {
    std::vector<FoundJournal> found;
    for (const std::string& path : JournalPaths(context)) {
        JournalFile file = ReadJournalFile(path);
        if (file.journal) {
            found.push_back({path, std::move(*file.journal)});
        } else if (!file.problem.empty() && !quiet) {
            LogStatus(context, "The upgrade journal " + path + " is ignored: " + file.problem);
        }
    }
    return found;
}

bool JournalOfModem(const UpgradeJournal& journal, const ModemKey& key) {
    if (journal.esn && key.esn) {
        return *journal.esn == *key.esn;
    }
    return !journal.usbPlace.empty() && journal.usbPlace == key.usbPlace;
}

std::optional<FoundJournal> FindCutRun(LineContext& context, const ModemKey& key) {
    for (FoundJournal& found : ReadJournals(context)) {
        if (!CutMidUpgrade(found.journal) || !JournalOfModem(found.journal, key)) {
            continue;
        }
        LogStatus(context, "The upgrade of this modem (" + ModemText(found.journal) + ") on line " +
                               std::to_string(found.journal.line + 1) + " was cut off " +
                               PhaseText(found.journal.phase) + " (journal " + found.path +
                               "): no NV backup is taken from it, " +
                               (ImagesKnownWritten(found.journal)
                                    ? "its NV items are restored from "
                                    : "its images are written again and its NV items restored "
                                      "from ") +
                               found.journal.backupPath);
        return std::move(found);
    }
    return std::nullopt;
}

void CloseRestoredCutRun(LineContext& context, const std::string& backupPath) {
    const ModemKey key = KeyOfLineModem(context, true);
    for (FoundJournal& found : ReadJournals(context, true)) {
        if (CutMidUpgrade(found.journal) && ImagesKnownWritten(found.journal) &&
            found.journal.backupPath == backupPath && JournalOfModem(found.journal, key)) {
            found.journal.phase = JournalPhase::Closed;
            const std::string failure = WriteJournalFile(found.path, found.journal);
            LogStatus(context, "The upgrade journal " + found.path +
                                   (failure.empty() ? " is closed: the cut run's NV restore is done"
                                                    : " could not be closed: " + failure));
        }
    }
}

std::optional<std::string> CutRunNotice(LineContext& context) {
    const ModemKey key = KeyOfLineModem(context, true);
    for (const FoundJournal& found : ReadJournals(context, true)) {
        if (CutMidUpgrade(found.journal) && JournalOfModem(found.journal, key)) {
            return std::string(ImagesKnownWritten(found.journal) ? kNeedsRestoreText
                                                                 : kNeedsRepairText);
        }
    }
    return std::nullopt;
}

ModemKey KeyOfLineModem(LineContext& context, bool answersDiag) {
    ModemClaims& claims = context.Bench().Claims();
    ModemKey key;
    key.usbPlace = claims.ClaimOf(context.Line());
    if (answersDiag) {
        key.esn = claims.EsnOf(context.Line());
    }
    return key;
}

std::string MidUpgradeBackupRefusal(LineContext& context, const ModemKey& key,
                                    const std::string& backupPath) {
    const std::string ownJournal = JournalPathFor(backupPath);
    for (const FoundJournal& found : ReadJournals(context)) {
        if (!CutMidUpgrade(found.journal)) {
            continue;
        }
        if (JournalOfModem(found.journal, key)) {
            return "The upgrade of this modem was cut off mid-way (journal " + found.path +
                   "): its NV items are erased or half written, and a backup of them would "
                   "replace the only good copy, " +
                   found.journal.backupPath + "; START restores it";
        }
        if (found.path == ownJournal || found.journal.backupPath == backupPath) {
            return "The NV backup " + backupPath + " is the only copy of the items of " +
                   ModemText(found.journal) + ", whose upgrade was cut off mid-way (journal " +
                   found.path + "); it is not replaced until that modem is restored";
        }
    }
    return "";
}

}  // namespace varnholt
