#pragma once

#include <string>

#include "link/phone_link.h"
#include "nv/file_error.h"
#include "nv/nv_backup_file.h"
#include "platform/clock.h"
#include "worker/line_context.h"
#include "worker/line_record.h"
#include "worker/line_reporter.h"
#include "worker/message_boxes.h"

namespace varnholt {

// What the NV backup and restore use of one line and of the program around it.
struct NvLine {
    int line;
    PhoneLink& link;
    const LineRecord& record;
    LineReporter& reporter;
    Clock& clock;
    MessageBoxes& boxes;
    NvBackupFileStore& files;
    // Where the counts of the run go; none for an NV step outside a line's run.
    NvTally* tally = nullptr;

    void Log(const std::string& text) { reporter.LogLine(line, text, true); }
    // The bar at a record position while the records are walked: from `from`, up by `span`.
    void ShowRecordProgress(int from, int span, size_t position) {
        reporter.ShowProgress(
            line, from + static_cast<int>(position) * span / static_cast<int>(kNvRecordCount));
    }
    void ShowFileError(const FileException& error);
};

// Why an NV job may not start on the line: no modem answered, or no NV folder is set. Empty when
// it may.
std::string NvStartRefusal(LineContext& context);

// The NV view of a line of the workbench.
NvLine NvLineOf(LineContext& context, NvBackupFileStore& files);

}  // namespace varnholt
