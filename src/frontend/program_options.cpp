#include "frontend/program_options.h"

#include <CLI/CLI.hpp>

#include <map>

#include "sim/start_in_option.h"
#include "worker/line_state.h"

namespace varnholt {

void AddSimulateOptions(CLI::App& app, ProgramOptions& options) {
    CLI::Option* simulate =
        app.add_flag("--simulate", options.simulate,
                     "upgrade a simulated modem inside this process instead of a real one");
    // Giving this option without --simulate is a parse error, because of needs.
    sim::AddStartInOption(app, options.startIn,
                          "with --simulate: the simulated modem starts as an upgrade cut off "
                          "half-way leaves it, in dload (the boot loader's download mode) or "
                          "programmer (the flash programmer), or in firmware (the default)")
        ->needs(simulate);
}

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

void AddLinesOption(CLI::App& app, ProgramOptions& options) {
    app.add_option("--lines", options.lines,
                   "how many lines run at once, each with a modem of its own and a status row: "
                   "1 (the default) to 8")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // A validator answers with an empty string to accept and with a message to refuse.
                // Text that is no number fails the cast first; "0" fails the lower bound and "9"
                // the upper one.
                int lines = 0;
                return CLI::detail::lexical_cast(text, lines) && lines >= 1 && lines <= kLineCount
                           ? std::string()
                           : "the number of lines must be 1 to 8, not " + text;
            },
            "1..8"));
}

}  // namespace varnholt
