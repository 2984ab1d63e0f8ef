#include "frontend/cli/line_operation_options.h"

#include <map>

#include "worker/line_record.h"

namespace varnholt {

void AddLineOperationOptions(CLI::App& app, LineOperationOptions& options) {
    const std::map<std::string, LineOperation> operations = {{"upgrade", LineOperation::Upgrade},
                                                             {"repair", LineOperation::Repair},
                                                             {"backup", LineOperation::BackupNv},
                                                             {"restore", LineOperation::RestoreNv}};
    app.add_option("--operation", options.operation,
                   "what START does: upgrade (the default), repair (a modem left half-flashed), "
                   "backup or restore (the NV items alone)")
        ->transform(CLI::CheckedTransformer(operations, CLI::ignore_case).description(""))
        ->option_text("upgrade|repair|backup|restore");
    // The numbers 0 to 3 are taken as well.
    const std::map<std::string, NvRestoreMode> modes = {
        {"none", NvRestoreMode::NoBackup},
        {"rf", NvRestoreMode::RfOnly},
        {"rf-imei", NvRestoreMode::RfAndImei},
        {"default-file", NvRestoreMode::DefaultFile}};
    app.add_option("--restore-mode", options.restoreMode,
                   "NV items the upgrade and the restore write back: none (0), rf (1, without "
                   "the IMEI), rf-imei (2, the default), default-file (3, the --nv-file)")
        ->transform(CLI::CheckedTransformer(modes, CLI::ignore_case).description(""))
        ->option_text("0..3|none|rf|rf-imei|default-file");
    app.add_option("--nv-file", options.nvFile,
                   "the NV backup file that mode default-file restores")
        ->check(CLI::ExistingFile);
    app.add_flag("--force-identity", options.forceIdentity,
                 "restore a backup even when it carries another modem's IMEI or ESN (--yes "
                 "never answers that question)");
}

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
