#include "commands/nv_file_commands.h"
#include "commands/shown_text.h"
#include "nv/nv_backup_contents.h"
#include "nv/nv_item_list.h"

namespace varnholt {
namespace {

// The empty text when the file walks the program's own item list in its order.
std::string ListDeparture(const InspectedNvFile& file) {
    const auto& list = NvItemList();
    const size_t walked = file.WalkedCount();
    for (size_t i = 0; i < list.size() && i < walked; ++i) {
        if ((*file.records)[i].item != list[i]) {
            return "differs from the program's item list at position " + std::to_string(i) +
                   " (file: item " + std::to_string((*file.records)[i].item) + ", list: item " +
                   std::to_string(list[i]) + "); a restore writes the file's own items";
        }
    }
    if (walked != list.size()) {
        return "holds " + std::to_string(walked) + " items where the program's list has " +
               std::to_string(list.size()) + "; a restore writes the file's own items";
    }
    return "";
}

size_t ImeiItemsRead(const InspectedNvFile& file) {
    size_t count = 0;
    for (size_t i = 0, walked = file.WalkedCount(); i < walked; ++i) {
        const NvItemRecord& record = (*file.records)[i];
        count += record.status == NV_DONE_S && (record.item == 550 || record.item == 4051);
    }
    return count;
}

}  // namespace

int CheckNvFile(NvBackupFileStore& store, const std::string& path, std::ostream& out,
                std::ostream& err) {
    const InspectedNvFile file = InspectNvFile(store, path);
    if (!file.problem.empty()) {
        err << ShownText(file.problem) << "\n";
        return kNvCommandBadInput;
    }
    const NvRecordCounts counts = CountRecords(file);
    const std::string departure = ListDeparture(file);
    const std::optional<size_t> end = file.EndPosition();
    out << "File: " << ShownText(file.path) << "\n"
        << "Length: " << file.length << " bytes, right\n"
        << "End marker: "
        << (end ? "at position " + std::to_string(*end) : "none, the items run to the last record")
        << "\n"
        << "Item list: " << (departure.empty() ? "the program's own, in its order" : departure)
        << "\n"
        << "Items with data: " << counts.read << " of " << file.WalkedCount() << " ("
        << counts.inactive << " inactive, " << counts.failed << " failed)\n"
        << "Identity: " << DescribeIdentity(file.Identity()) << "\n";
    if (counts.read == 0) {
        out << "Verdict: a restore would accept the file and write nothing: it holds no item "
               "that was read\n";
        return kNvCommandFound;
    }
    out << "Verdict: a restore would write " << counts.read << " items ("
        << counts.read - ImeiItemsRead(file) << " without the IMEI, in mode rf)\n";
    return kNvCommandOk;
}

}  // namespace varnholt
