#include "log/action_log_file.h"

#include <filesystem>
#include <system_error>

#include "imageset/folder_operations.h"
#include "platform/new_file.h"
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

// The platform's own line ends, as a text editor there expects them: CR LF on Windows.
std::string WithPlatformLineEnds(const std::string& text) {
    if (std::filesystem::path::preferred_separator != '\\')
        return text;
    std::string ended;
    ended.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        if (c == '\n')
            ended += '\r';
        ended += c;
    }
    return ended;
}

}  // namespace

WrittenActionLog WriteActionLogFile(const std::string& logFolder, int line, const LocalTime& time,
                                    const std::string& transcript) {
    const std::string path =
        FreeFilePath(logFolder, "ActionLog" + std::to_string(line + 1) + "_" + DateText(time));
    const std::string text = WithPlatformLineEnds(transcript);
    if (const std::error_code error =
            WriteNewFile(PathFromUtf8(path),
                         {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                         FileReaders::Everyone))
        return {path, "cannot be written: " + error.message()};
    return {path, ""};
}

}  // namespace varnholt
