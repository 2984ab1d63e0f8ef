#include "commands/records_command.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

#include "commands/record_commands.h"
#include "platform/real_clock.h"
#include "platform/system_platform.h"

namespace varnholt {

int RunRecordsCommand(int argc, char** argv) {
    CLI::App app{
        "The record of every run on this station: which modem got which firmware, when, "
        "on which line, and why a run failed.",
        "varnholt records"};
    app.require_subcommand(1);
    std::string database, runId;
    RecordFilter filter;
    bool json = false, csv = false;
    app.add_option("--database", database,
                   "the records database (default: records.sqlite beside the NV backups)");
    CLI::App* list = app.add_subcommand("list", "the runs, newest first");
    list->add_option("--since", filter.since, "runs started on or after a date or UTC time");
    list->add_option("--imei", filter.imei, "runs of the modem with this IMEI");
    list->add_option("--result", filter.result, "running, passed, failed, stopped or cut");
    list->add_option("--line", filter.line, "runs on this line")->check(CLI::Range(1, 8));
    auto* listJson = list->add_flag("--json", json, "every field, as a JSON array");
    list->add_flag("--csv", csv, "every field, as CSV with a header")->excludes(listJson);
    CLI::App* show = app.add_subcommand("show", "every field of one run");
    show->add_option("run", runId, "run id, or the start of one")->required();
    show->add_flag("--json", json, "as a JSON object");
    CLI::App* summary = app.add_subcommand(
        "summary", "runs per day, result, firmware version and line, with the average time");
    summary->add_flag("--json", json, "as JSON");
    CLI::App* sync = app.add_subcommand(
        "sync", "sends the records the server named by VARNHOLT_RECORDS_URL does not have yet");
    app.footer(
        "Exit code 2: a database that cannot be read, or a refused command line. "
        "Only sync writes to the database (which records were sent).");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : kRecordsBadInput;
    }
    if (const std::string refused = FilterRefusal(filter); !refused.empty()) {
        std::cerr << "varnholt records: " << refused << "\n";
        return kRecordsBadInput;
    }
    if (database.empty()) {
        RealClock clock;
        database = MakeSystemPlatform(clock).nvFolder + "records.sqlite";
    }
    std::unique_ptr<RecordServer> server;
    if (*sync) {
        const char* url = std::getenv("VARNHOLT_RECORDS_URL");
        std::string error = "VARNHOLT_RECORDS_URL names no server";
        if (url == nullptr || *url == '\0' || !(server = MakeRecordServer(url, error))) {
            std::cerr << "varnholt records: " << error << "\n";
            return kRecordsBadInput;
        }
    }
    std::string error;
    const auto store = RecordStore::Open(
        database, *sync ? RecordStore::Access::ReadWrite : RecordStore::Access::ReadOnly, error);
    if (!store) {
        std::cerr << "varnholt records: " << error << "\n";
        return kRecordsBadInput;
    }
    if (*list) {
        const RecordFormat format = json  ? RecordFormat::Json
                                    : csv ? RecordFormat::Csv
                                          : RecordFormat::Text;
        return ListRecords(*store, filter, format, std::cout, std::cerr);
    }
    if (*show) {
        return ShowRecord(*store, runId, json, std::cout, std::cerr);
    }
    if (*summary) {
        return SummarizeRecords(*store, json, std::cout, std::cerr);
    }
    return SendRecordsNow(*store, *server, std::cout, std::cerr);
}

}  // namespace varnholt
