#include <map>
#include <utility>
#include <vector>

#include "commands/nv_file_commands.h"
#include "commands/shown_text.h"
#include "nv/nv_backup_contents.h"

namespace varnholt {
namespace {

// Some items occur twice in a backup; the n-th occurrence of an item is compared with the n-th.
using ItemKey = std::pair<uint16_t, int>;

struct Entry {
    ItemKey key;
    size_t position;
};

std::vector<Entry> Entries(const InspectedNvFile& file) {
    std::vector<Entry> entries;
    std::map<uint16_t, int> seen;
    for (size_t i = 0, walked = file.WalkedCount(); i < walked; ++i) {
        const uint16_t item = (*file.records)[i].item;
        entries.push_back({{item, seen[item]++}, i});
    }
    return entries;
}

std::string Side(const InspectedNvFile& file, const std::optional<size_t>& position) {
    if (!position) {
        return "(not in the file)";
    }
    const NvItemRecord& record = (*file.records)[*position];
    return "position " + std::to_string(*position) + ", " + NvStatusName(record.status) + ": " +
           NvDataHex(record.data, false);
}

std::string ItemName(const ItemKey& key) {
    return "item " + std::to_string(key.first) + (key.second > 0 ? " (again)" : "");
}

}  // namespace

int DiffNvFiles(NvBackupFileStore& store, const std::string& pathA, const std::string& pathB,
                std::ostream& out, std::ostream& err) {
    const InspectedNvFile a = InspectNvFile(store, pathA);
    const InspectedNvFile b = InspectNvFile(store, pathB);
    for (const InspectedNvFile* file : {&a, &b}) {
        if (!file->problem.empty()) {
            err << ShownText(file->problem) << "\n";
            return kNvCommandBadInput;
        }
    }
    std::map<ItemKey, size_t> inB;
    for (const Entry& entry : Entries(b)) {
        inB[entry.key] = entry.position;
    }
    std::vector<std::pair<ItemKey, std::pair<std::optional<size_t>, std::optional<size_t>>>>
        differing;
    for (const Entry& entry : Entries(a)) {
        auto found = inB.find(entry.key);
        if (found == inB.end()) {
            differing.push_back({entry.key, {entry.position, std::nullopt}});
            continue;
        }
        const NvItemRecord& recordA = (*a.records)[entry.position];
        const NvItemRecord& recordB = (*b.records)[found->second];
        if (recordA.status != recordB.status || recordA.data != recordB.data) {
            differing.push_back({entry.key, {entry.position, found->second}});
        }
        inB.erase(found);
    }
    for (const auto& [key, position] : inB) {
        differing.push_back({key, {std::nullopt, position}});
    }
    out << "A: " << ShownText(a.path) << " (" << DescribeIdentity(a.Identity()) << ")\n"
        << "B: " << ShownText(b.path) << " (" << DescribeIdentity(b.Identity()) << ")\n";
    for (const auto& [key, positions] : differing) {
        out << ItemName(key) << "\n"
            << "  A " << Side(a, positions.first) << "\n"
            << "  B " << Side(b, positions.second) << "\n";
    }
    if (differing.empty()) {
        out << "The files hold the same items.\n";
        return kNvCommandOk;
    }
    out << differing.size() << (differing.size() == 1 ? " item differs.\n" : " items differ.\n");
    return kNvCommandFound;
}

}  // namespace varnholt
