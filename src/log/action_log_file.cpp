#include "log/action_log_file.h"

#include <fstream>

#include "imageset/folder_operations.h"
#include "platform/utf8_path.h"

namespace varnholt {
namespace {

std::string DateText(const LocalTime& time) {
    return std::to_string(time.year) + std::to_string(time.month) + std::to_string(time.day) +
           std::to_string(time.hour) + std::to_string(time.minute) + std::to_string(time.second);
}

// The first name that no entry of the folder has taken yet. Only the line's own job writes files
// of this line, so nobody takes the name between this look and the creation.
std::string FreeFilePath(const std::string& logFolder, const std::string& stem) {
    std::string path = JoinPath(logFolder, stem + ".txt");
    for (int copy = 2; DirectoryExists(path); ++copy)
        path = JoinPath(logFolder, stem + "_" + std::to_string(copy) + ".txt");
    return path;
}

}  // namespace

std::optional<std::string> WriteActionLogFile(const std::string& logFolder, int line,
                                              const LocalTime& time,
                                              const std::string& transcript) {
    const std::string path =
        FreeFilePath(logFolder, "ActionLog" + std::to_string(line + 1) + "_" + DateText(time));
    // Text mode: the platform's own line ends, CR LF on Windows.
    std::ofstream out(PathFromUtf8(path));
    if (!out)
        return std::nullopt;
    out << transcript;
    out.close();
    if (out.fail())
        return std::nullopt;
    return path;
}

}  // namespace varnholt
