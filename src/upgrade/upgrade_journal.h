#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnholt {

// How far an upgrade got, in the order it gets there. A closed journal tells nothing is left.
enum class JournalPhase {
    BackupComplete,
    DownloadModeEntered,
    EfsErased,
    ImagesWritten,
    Restarted,
    RestoreBegun,
    RestoreComplete,
    Closed,
};

// What a later START needs to know of an upgrade that may have been cut off: which modem, which
// backup holds its items, and the phase it reached.
struct UpgradeJournal {
    int line = 0;  // the line that wrote it, from 0
    std::optional<uint32_t> esn;
    std::optional<std::string> imei;
    std::string usbPlace;  // empty: not known
    std::string backupPath;
    std::string backupSha256;
    JournalPhase phase = JournalPhase::BackupComplete;

    bool operator==(const UpgradeJournal&) const = default;
};

// The modem's items are erased or half written, and its backup is the only copy of them.
bool CutMidUpgrade(const UpgradeJournal& journal);
// The images went in whole; what is left is the restore.
bool ImagesKnownWritten(const UpgradeJournal& journal);

// The text form, version 1 (the README gives it).
std::string EncodeJournal(const UpgradeJournal& journal);
// Nothing, with the reason in `problem`, for text that is not a journal of ours in full.
std::optional<UpgradeJournal> DecodeJournal(const std::string& text, std::string& problem);

// "<folder>/Channel1.journal" beside "<folder>/Channel1.nvm".
std::string JournalPathFor(const std::string& backupPath);

// A journal file as read: none, one, or one that cannot be trusted (`problem` names why).
struct JournalFile {
    std::optional<UpgradeJournal> journal;
    std::string problem;
};
JournalFile ReadJournalFile(const std::string& path);
// Replaces the file whole, the owner's only (a NewFile); the failure's reason, or empty.
std::string WriteJournalFile(const std::string& path, const UpgradeJournal& journal);

}  // namespace varnholt
