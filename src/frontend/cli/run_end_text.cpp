#include "frontend/cli/run_end_text.h"

#include "ui/text_translations.h"
#include "worker/line_record.h"

namespace varnholt {

std::string RunEndText(LineContext& line, LineContext& firstLine, NvRestoreMode mode, bool passed,
                       const std::string& lastText) {
    const std::string ended = WithTranslation(lastText, TextLanguage::English);
    const std::string backupFile = RecordText(line.Record().nvBackupFilePath);
    switch (line.Operation()) {
        case LineOperation::BackupNv:
            return passed ? "NV backup written to " + backupFile
                          : "NV backup failed: " + ended + "; file " + backupFile;
        case LineOperation::RestoreNv: {
            if (passed && mode == NvRestoreMode::NoBackup) {
                return "NV restore with restore mode none: no NV item was written back";
            }
            const std::string file = mode == NvRestoreMode::DefaultFile
                                         ? RecordText(firstLine.Record().defaultNvFile)
                                         : backupFile;
            return passed ? "NV items restored from " + file
                          : "NV restore failed: " + ended + "; file " + file;
        }
        case LineOperation::Upgrade:
        case LineOperation::Repair:
            break;
    }
    return "";
}

}  // namespace varnholt
