#include "frontend/line_operation_options.h"

#include "worker/line_record.h"

namespace varnholt {

std::string ApplyLineOperationOptions(const LineOperationOptions& options, Application& program,
                                      MessageBoxes& question) {
    CVarnholtDoc& doc = program.Doc();
    if (options.restoreMode == NvRestoreMode::DefaultFile && options.nvFile.empty()) {
        return "--restore-mode default-file needs the file to restore: --nv-file PATH";
    }
    // One default NV file serves every line, as the window's chooser sets it.
    for (int line = 0; line < kLineCount; ++line) {
        if (!options.nvFile.empty() &&
            !SetRecordText(doc.Line(line).Record().defaultNvFile, options.nvFile)) {
            return "the NV file's path is too long: " + options.nvFile;
        }
    }
    for (int line = 0; line < kLineCount; ++line) {
        doc.Line(line).SetOperation(options.operation);
    }
    doc.SetRestoreMode(options.restoreMode);
    program.SetIdentityConfirmation(
        [&question, force = options.forceIdentity](int, const std::string& text) {
            return force || question.Show(text, "Varning", BoxIcon::Warning, BoxButtons::YesNo) ==
                                BoxAnswer::Yes;
        });
    return "";
}

}  // namespace varnholt
