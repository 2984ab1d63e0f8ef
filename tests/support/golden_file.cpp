/*
 * Compares a text with a stored file and explains a mismatch as a line diff. The two are first
 * compared whole, byte for byte; only when they differ are they split into lines, aligned by Diff
 * and cut down to the changed places by Shown. When the environment asks for an update, the file
 * is rewritten and nothing is compared.
 */
#include "support/golden_file.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "support/text_lines.h"

namespace varnholt {
namespace {

constexpr size_t kContext = 2;

struct DiffLine {
    char mark;  // ' ', '-' or '+'
    std::string text;
};

// The shortest edit from the golden lines to the new ones, by their longest common subsequence.
std::vector<DiffLine> Diff(const std::vector<std::string>& golden,
                           const std::vector<std::string>& now) {
    const size_t rows = golden.size();
    const size_t columns = now.size();
    // common[i][j] is the length of the longest common subsequence of golden from i on and now
    // from j on. The extra row and column stay 0 for the empty tails, which is why the table is
    // filled from the end.
    std::vector<std::vector<size_t>> common(rows + 1, std::vector<size_t>(columns + 1, 0));
    for (size_t i = rows; i-- > 0;) {
        for (size_t j = columns; j-- > 0;) {
            common[i][j] = golden[i] == now[j] ? common[i + 1][j + 1] + 1
                                               : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    std::vector<DiffLine> diff;
    size_t i = 0;
    size_t j = 0;
    while (i < rows || j < columns) {
        if (i < rows && j < columns && golden[i] == now[j]) {
            diff.push_back({' ', golden[i++]});
            ++j;
        } else if (i < rows && (j == columns || common[i + 1][j] >= common[i][j + 1])) {
            // A tie takes the golden line first, so a replaced line shows as "-" before "+": for
            // a, b, c against a, x, c both neighbours hold 1 at b and x, giving "-b" and then
            // "+x". The test for j == columns must come first, as common[i][j + 1] would lie
            // outside the table.
            diff.push_back({'-', golden[i++]});
        } else {
            diff.push_back({'+', now[j++]});
        }
    }
    return diff;
}

// The changed lines with their context, as "@@ line N" hunks.
std::string Shown(const std::vector<DiffLine>& diff) {
    std::vector<bool> shown(diff.size(), false);
    for (size_t at = 0; at < diff.size(); ++at) {
        if (diff[at].mark != ' ') {
            // The subtraction is unsigned and would wrap near the start. A change at index 5 marks
            // 3 to 7, one at index 1 marks 0 to 3.
            const size_t from = at >= kContext ? at - kContext : 0;
            for (size_t k = from; k < std::min(diff.size(), at + kContext + 1); ++k) {
                shown[k] = true;
            }
        }
    }
    std::string text;
    size_t goldenLine = 1;
    for (size_t at = 0; at < diff.size(); ++at) {
        // A header opens each run of shown lines, so changes whose contexts touch or overlap share
        // one hunk.
        if (shown[at] && (at == 0 || !shown[at - 1])) {
            text += "@@ line " + std::to_string(goldenLine) + "\n";
        }
        if (shown[at]) {
            text += diff[at].mark + diff[at].text + "\n";
        }
        // Added lines do not exist in the golden file, so they do not advance its line number.
        if (diff[at].mark != '+') {
            ++goldenLine;
        }
    }
    return text;
}

}  // namespace

std::string LineDiff(const std::string& before, const std::string& after) {
    return Shown(Diff(TextLines(before), TextLines(after)));
}

testing::AssertionResult MatchesGoldenFile(const std::string& text,
                                           const std::filesystem::path& file) {
    if (const char* update = std::getenv("VARNHOLT_UPDATE_GOLDEN"); update && *update == '1') {
        // Binary mode here and in the read below keeps line ends untranslated, which the byte
        // comparison relies on.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return testing::AssertionSuccess() << "rewrote " << file.string();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return testing::AssertionFailure() << "cannot read the golden file " << file.string()
                                           << " (VARNHOLT_UPDATE_GOLDEN=1 writes it)";
    }
    const std::string golden(std::istreambuf_iterator<char>(in), {});
    if (golden == text) {
        return testing::AssertionSuccess();
    }
    // An empty diff means that the split lines are equal though the bytes are not, hence the
    // separate message about line ends.
    const std::string shown = LineDiff(golden, text);
    return testing::AssertionFailure()
           << "differs from " << file.string()
           << " (-golden +now; VARNHOLT_UPDATE_GOLDEN=1 rewrites it if the change is meant):\n"
           << (shown.empty() ? "only in the ends of its lines\n" : shown);
}

}  // namespace varnholt
