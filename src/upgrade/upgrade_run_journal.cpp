// The upgrade run's side of its journal: opened once the backup is on disk, written at each
// phase, closed when the run ends with the modem's items safe.
#include "nv/nv_identity.h"
#include "nv/nv_item_list.h"
#include "platform/file_digest.h"
#include "upgrade/upgrade_run.h"
#include "worker/line_record.h"
#include "worker/line_status.h"
#include "worker/workbench.h"

namespace varnholt {

std::optional<UpgradeEnd> UpgradeRun::TakeUpFrom(ModemStage stage) {
    std::optional<UpgradeEnd> end;
    switch (stage) {
        case ModemStage::Firmware:
            if (OnlyRestoreLeft()) {
                return RestoreOnly();
            }
            end = Prepare();
            break;
        case ModemStage::Download:
            end = LoadProgrammer();
            break;
        case ModemStage::Programmer:
            end = GreetProgrammer();
            break;
    }
    return end ? end : ProgramAndRecover();
}

void UpgradeRun::Resume(FoundJournal cut) {
    restorePath_ = cut.journal.backupPath;
    journal_ = std::move(cut);
    resumed_ = true;
}

// Without a journal on disk the upgrade must not erase anything: a cut would leave the modem's
// items with no record of where their only copy is.
std::optional<UpgradeEnd> UpgradeRun::OpenJournal() {
    const ModemKey key = KeyOfLineModem(context_, true);
    NvIdentity identity;
    const auto records = NewNvBackupRecords();
    try {
        if (services_.nvFiles.Read(restorePath_, *records)) {
            identity = IdentityOfRecords(*records);
        }
    } catch (const FileException&) {
        // the digest below finds it unreadable
    }
    UpgradeJournal journal{.line = context_.Line(),
                           .esn = key.esn ? key.esn : identity.esn,
                           .imei = identity.imei,
                           .usbPlace = key.usbPlace,
                           .backupPath = restorePath_,
                           .backupSha256 = Sha256OfFile(restorePath_).value_or(""),
                           .phase = JournalPhase::BackupComplete};
    if (journal.backupSha256.empty()) {
        return UpgradeEnd{"The NV backup " + restorePath_ +
                              " cannot be read back, so the upgrade stops before the modem is "
                              "touched",
                          Outcome::Failed, true};
    }
    journal_ = FoundJournal{JournalPathFor(RecordText(context_.Record().nvBackupFilePath)),
                            std::move(journal)};
    if (!WriteJournal()) {
        const std::string path = journal_->path;
        journal_.reset();
        return UpgradeEnd{"The upgrade journal " + path +
                              " could not be written, so the upgrade stops before the modem is "
                              "touched",
                          Outcome::Failed, true};
    }
    return std::nullopt;
}

void UpgradeRun::OpenRepairJournal() {
    if (resumed_ || journal_) {
        return;
    }
    const std::string path = JournalPathFor(RecordText(context_.Record().nvBackupFilePath));
    // Another modem's cut run keeps its record.
    if (JournalFile existing = ReadJournalFile(path);
        existing.journal && CutMidUpgrade(*existing.journal)) {
        return;
    }
    const std::string sha = Sha256OfFile(restorePath_).value_or("");
    if (sha.empty()) {
        return;  // nothing to restore: the restore itself says so
    }
    journal_ = FoundJournal{path,
                            {.line = context_.Line(),
                             .esn = std::nullopt,
                             .imei = std::nullopt,
                             .usbPlace = context_.Bench().Claims().ClaimOf(context_.Line()),
                             .backupPath = restorePath_,
                             .backupSha256 = sha,
                             .phase = JournalPhase::DownloadModeEntered}};
    WriteJournal();
}

void UpgradeRun::Journal(JournalPhase phase) {
    if (!journal_) {
        return;
    }
    JournalPhase& current = journal_->journal.phase;
    if (current >= JournalPhase::EfsErased && phase < JournalPhase::EfsErased) {
        return;
    }
    current = phase;
    WriteJournal();
}

bool UpgradeRun::WriteJournal() {
    const std::string failure = WriteJournalFile(journal_->path, journal_->journal);
    if (failure.empty()) {
        return true;
    }
    LogStatus(context_,
              "The upgrade journal " + journal_->path + " could not be written: " + failure);
    return false;
}

void UpgradeRun::EndJournal(bool succeeded) {
    if (journal_ && (succeeded || journal_->journal.phase < JournalPhase::EfsErased)) {
        Journal(JournalPhase::Closed);
    }
}

bool UpgradeRun::BackupIsJournaled(const std::string& path) {
    if (!journal_ || path != journal_->journal.backupPath ||
        Sha256OfFile(path) == journal_->journal.backupSha256) {
        return true;
    }
    LogStatus(context_, "The NV backup " + path + " is not the one the upgrade journal " +
                            journal_->path +
                            " names (its SHA-256 differs): its items are not written to the modem");
    return false;
}

}  // namespace varnholt
