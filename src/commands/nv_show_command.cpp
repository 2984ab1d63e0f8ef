#include <cstdio>

#include "commands/nv_file_commands.h"
#include "commands/shown_text.h"
#include "log/json_string.h"
#include "nv/nv_backup_contents.h"

namespace varnholt {
namespace {

std::string EndMarkerText(const InspectedNvFile& file) {
    if (std::optional<size_t> end = file.EndPosition()) {
        return "item " + std::to_string((*file.records)[*end].item) + " at position " +
               std::to_string(*end);
    }
    return "none, the items run to the last record";
}

void ShowText(const InspectedNvFile& file, std::ostream& out) {
    const NvRecordCounts counts = CountRecords(file);
    out << "File: " << ShownText(file.path) << "\n"
        << "Identity: " << DescribeIdentity(file.Identity()) << "\n"
        << "Items: " << file.WalkedCount() << ": " << counts.read << " read, " << counts.inactive
        << " inactive, " << counts.failed << " failed\n"
        << "End marker: " << EndMarkerText(file) << "\n"
        << "Length: " << file.length << " bytes, right\n"
        << "position  item  status         data (trailing zero bytes left out)\n";
    for (size_t i = 0, walked = file.WalkedCount(); i < walked; ++i) {
        const NvItemRecord& record = (*file.records)[i];
        char head[64];
        std::snprintf(head, sizeof head, "%8zu  %4u  %-13s  ", i, record.item,
                      NvStatusName(record.status).c_str());
        out << head << NvDataHex(record.data, false) << "\n";
    }
}

void ShowJson(const InspectedNvFile& file, std::ostream& out) {
    const NvRecordCounts counts = CountRecords(file);
    const NvIdentity identity = file.Identity();
    const std::optional<size_t> end = file.EndPosition();
    char esn[16] = "";
    if (identity.esn) {
        std::snprintf(esn, sizeof esn, "%x", *identity.esn);
    }
    out << "{\n  \"file\": " << JsonString(ShownText(file.path)) << ",\n"
        << "  \"length\": " << file.length << ",\n"
        << "  \"lengthRight\": true,\n"
        << "  \"imei\": " << (identity.imei ? JsonString(*identity.imei) : "null") << ",\n"
        << "  \"esn\": " << (identity.esn ? JsonString(esn) : "null") << ",\n"
        << "  \"read\": " << counts.read << ",\n"
        << "  \"inactive\": " << counts.inactive << ",\n"
        << "  \"failed\": " << counts.failed << ",\n"
        << "  \"endMarker\": " << (end ? std::to_string(*end) : "null") << ",\n"
        << "  \"records\": [";
    for (size_t i = 0, walked = file.WalkedCount(); i < walked; ++i) {
        const NvItemRecord& record = (*file.records)[i];
        out << (i == 0 ? "\n" : ",\n") << "    {\"position\": " << i
            << ", \"item\": " << record.item << ", \"status\": " << record.status
            << ", \"statusName\": " << JsonString(NvStatusName(record.status)) << ", \"data\": \""
            << NvDataHex(record.data, true) << "\"}";
    }
    out << "\n  ]\n}\n";
}

}  // namespace

int ShowNvFile(NvBackupFileStore& store, const std::string& path, bool json, std::ostream& out,
               std::ostream& err) {
    const InspectedNvFile file = InspectNvFile(store, path);
    if (!file.problem.empty()) {
        err << ShownText(file.problem) << "\n";
        return kNvCommandBadInput;
    }
    if (json) {
        ShowJson(file, out);
    } else {
        ShowText(file, out);
    }
    return kNvCommandOk;
}

}  // namespace varnholt
