/*
 * Puts one chosen folder and the backup file names derived from it into the records of all lines.
 * The first loop tests the lengths and the second stores, so a name too long for one line leaves
 * all of them unchanged.
 */
#include "nv/nv_directory_choice.h"

#include <algorithm>
#include <array>
#include <string>

#include "nv/nv_backup_file.h"

namespace varnholt {
namespace {

template <size_t N>
bool Fits(const std::string& text, const char (&)[N]) {
    // N counts the terminating zero: a field of 10 takes 9 characters.
    return text.size() < N;
}

template <size_t N>
void Store(const std::string& text, char (&field)[N]) {
    // Clears the rest of a longer earlier name; the text must have passed Fits.
    std::fill(std::begin(field), std::end(field), '\0');
    std::copy(text.begin(), text.end(), field);
}

}  // namespace

NvDirectoryChoice ChooseNvDirectory(FolderBrowser& browser, Workbench& bench) {
    const std::optional<std::string> folder =
        browser.ChooseFolder("Please choose the NV directory");
    if (!folder) {
        return NvDirectoryChoice::Cancelled;
    }
    std::array<std::string, kLineCount> files;
    for (int line = 0; line < kLineCount; ++line) {
        files[line] = NvBackupFilePath(*folder, line);
        const LineRecord& record = bench.Line(line).Record();
        if (!Fits(*folder, record.nvDirectory) || !Fits(files[line], record.nvBackupFilePath)) {
            return NvDirectoryChoice::TooLong;
        }
    }
    for (int line = 0; line < kLineCount; ++line) {
        LineRecord& record = bench.Line(line).Record();
        Store(*folder, record.nvDirectory);
        Store(files[line], record.nvBackupFilePath);
    }
    return NvDirectoryChoice::Chosen;
}

}  // namespace varnholt
