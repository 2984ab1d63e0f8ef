#include "records/run_record.h"

#include <charconv>

namespace varnholt {

const std::array<RecordColumn, 26> kRecordColumns = {{
    {"run_id", &RunRecord::runId, "unique id of the run"},
    {"station", &RunRecord::station, "host name of the station"},
    {"line", &RunRecord::line, "line 1 to 8"},
    {"operation", &RunRecord::operation, "upgrade, repair, backup or restore"},
    {"started_at", &RunRecord::startedAt, "start, UTC, ISO 8601"},
    {"ended_at", &RunRecord::endedAt, "end, UTC, ISO 8601"},
    {"duration_s", &RunRecord::durationS, "seconds from start to end"},
    {"esn", &RunRecord::esn, "the modem's ESN, hex"},
    {"imei", &RunRecord::imei, "the modem's IMEI"},
    {"firmware_before", &RunRecord::firmwareBefore, "the modem's version at the start"},
    {"firmware_after", &RunRecord::firmwareAfter, "the modem's version at the end"},
    {"image_set_sha256", &RunRecord::imageSetSha256, "SHA-256 of the image set's files"},
    {"image_set_generated", &RunRecord::imageSetGenerated, "1 for the generated test set"},
    {"result", &RunRecord::result, "running, passed, failed, stopped or cut"},
    {"outcome_class", &RunRecord::outcomeClass, "the run's outcome class 0 to 5"},
    {"failure_text", &RunRecord::failureText, "the final text of a run that did not pass"},
    {"failure_translation", &RunRecord::failureTranslation, "its English translation"},
    {"nv_backup_file", &RunRecord::nvBackupFile, "the NV backup file the run wrote or restored"},
    {"nv_backup_sha256", &RunRecord::nvBackupSha256, "SHA-256 of that file"},
    {"nv_read", &RunRecord::nvRead, "NV items read"},
    {"nv_inactive", &RunRecord::nvInactive, "NV items not active"},
    {"nv_missed", &RunRecord::nvMissed, "NV items without an answer"},
    {"nv_written_back", &RunRecord::nvWrittenBack, "NV items written back"},
    {"nv_kept", &RunRecord::nvKept, "NV items kept from the earlier backup"},
    {"pacing", &RunRecord::pacing, "fast or design"},
    {"program_version", &RunRecord::programVersion, "Varnholt's version"},
}};

std::optional<std::string> ColumnText(const RunRecord& record, const RecordColumn& column) {
    return std::visit(
        [&](auto field) -> std::optional<std::string> {
            const auto& value = record.*field;
            if (!value) {
                return std::nullopt;
            }
            if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, std::string>) {
                return *value;
            } else {
                char text[32];
                return std::string(text, std::to_chars(text, text + sizeof text, *value).ptr);
            }
        },
        column.field);
}

}  // namespace varnholt
