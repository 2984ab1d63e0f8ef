#include "commands/nv_command.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "commands/nv_file_commands.h"
#include "platform/real_clock.h"
#include "platform/system_local_time.h"
#include "platform/system_platform.h"

namespace varnholt {

int RunNvCommand(int argc, char** argv) {
    CLI::App app{
        "Looks into NV backup files (ChannelN.nvm and their dated copies); writes nothing.",
        "varnholt nv"};
    app.require_subcommand(1);
    std::string path, other, folder;
    bool json = false;
    CLI::App* show = app.add_subcommand("show", "identity, counts and every record of a file");
    show->add_option("file", path, "NV backup file")->required();
    show->add_flag("--json", json, "the same as JSON, one object per record, data as hex");
    CLI::App* diff = app.add_subcommand(
        "diff", "the items whose data or status differ; exit code 0 when equal, 1 when not");
    diff->add_option("a", path, "first NV backup file")->required();
    diff->add_option("b", other, "second NV backup file")->required();
    CLI::App* check = app.add_subcommand(
        "check", "what a restore would do with the file; exit code 1 when it would write nothing");
    check->add_option("file", path, "NV backup file")->required();
    CLI::App* list =
        app.add_subcommand("list", "the NV backup files of a folder by modem, newest first");
    list->add_option("folder", folder, "folder (default: where the program keeps its backups)");
    app.footer("Exit code 2: a file or folder that cannot be read or is no NV backup.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : kNvCommandBadInput;
    }

    SystemLocalTime localTime;
    NvBackupFileStore store(localTime);
    if (*show) {
        return ShowNvFile(store, path, json, std::cout, std::cerr);
    }
    if (*diff) {
        return DiffNvFiles(store, path, other, std::cout, std::cerr);
    }
    if (*check) {
        return CheckNvFile(store, path, std::cout, std::cerr);
    }
    if (folder.empty()) {
        RealClock clock;
        folder = MakeSystemPlatform(clock).nvFolder;
    }
    return ListNvFiles(store, folder, std::cout, std::cerr);
}

}  // namespace varnholt
