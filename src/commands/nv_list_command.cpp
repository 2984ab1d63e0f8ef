#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "commands/nv_file_commands.h"
#include "commands/shown_text.h"
#include "nv/nv_backup_contents.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace varnholt {
namespace {

struct Listed {
    std::string name;
    fs::file_time_type written;
    size_t itemsRead;
};

struct Group {
    std::string identity;
    std::vector<Listed> files;
};

bool HasNvExtension(const fs::path& path) {
    std::string extension = Utf8FromPath(path.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".nvm";
}

std::string UtcText(fs::file_time_type written) {
    using namespace std::chrono;
    const auto time = floor<seconds>(file_clock::to_sys(written));
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld UTC",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long>(clock.hours().count()),
                  static_cast<long>(clock.minutes().count()),
                  static_cast<long>(clock.seconds().count()));
    return text;
}

// Empty when the folder can be listed, else why not.
std::string FolderProblem(const fs::path& folder) {
    const PathTarget target = FollowPath(folder);
    if (!target.problem.empty()) {
        return target.problem;
    }
    switch (target.type) {
        case fs::file_type::directory:
            return "";
        case fs::file_type::not_found:
            return "no such folder";
        default:
            return "a file, not a folder (nv show and nv check look into one file)";
    }
}

bool Newer(const Listed& a, const Listed& b) {
    return a.written != b.written ? a.written > b.written : a.name < b.name;
}

}  // namespace

int ListNvFiles(NvBackupFileStore& store, const std::string& folderText, std::ostream& out,
                std::ostream& err) {
    const fs::path folder = PathFromUtf8(folderText);
    const std::string shownFolder = ShownText(folderText);
    if (const std::string problem = FolderProblem(folder); !problem.empty()) {
        err << shownFolder << ": " << problem << "\n";
        return kNvCommandBadInput;
    }
    std::error_code code;
    std::map<std::string, Group> groups;
    std::vector<std::string> refused;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        if (!it->is_regular_file(code) || !HasNvExtension(it->path())) {
            continue;
        }
        const InspectedNvFile file = InspectNvFile(store, Utf8FromPath(it->path()));
        if (!file.problem.empty()) {
            refused.push_back(file.problem);
            continue;
        }
        const std::string identity = DescribeIdentity(file.Identity());
        Group& group = groups[identity];
        group.identity = identity;
        group.files.push_back({Utf8FromPath(it->path().filename()),
                               fs::last_write_time(it->path(), code), CountRecords(file).read});
    }
    if (code) {
        err << shownFolder << ": cannot be listed: " << code.message() << "\n";
        return kNvCommandBadInput;
    }
    std::vector<Group> ordered;
    for (auto& [identity, group] : groups) {
        std::sort(group.files.begin(), group.files.end(), Newer);
        ordered.push_back(std::move(group));
    }
    std::sort(ordered.begin(), ordered.end(), [](const Group& a, const Group& b) {
        return Newer(a.files.front(), b.files.front());
    });
    if (ordered.empty()) {
        out << "No NV backup files in " << shownFolder << "\n";
    }
    for (const Group& group : ordered) {
        out << group.identity << "\n";
        for (const Listed& file : group.files) {
            out << "  " << UtcText(file.written) << "  " << ShownText(file.name) << "  ("
                << file.itemsRead << " items read)\n";
        }
    }
    for (const std::string& problem : refused) {
        out << "Not an NV backup: " << ShownText(problem) << "\n";
    }
    return kNvCommandOk;
}

}  // namespace varnholt
