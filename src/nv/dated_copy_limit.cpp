#include "nv/dated_copy_limit.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace varnholt {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLowerHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}

bool AllOf(std::string_view text, bool (*kind)(char)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), kind);
}

std::vector<std::string_view> Split(std::string_view text) {
    std::vector<std::string_view> parts;
    for (size_t dash; (dash = text.find('-')) != std::string_view::npos;) {
        parts.push_back(text.substr(0, dash));
        text.remove_prefix(dash + 1);
    }
    parts.push_back(text);
    return parts;
}

// An IMEI's digits, or "esn" and the ESN in lower-case hex, as the copies are named.
bool IsModemPart(std::string_view part) {
    if (part.starts_with("esn")) {
        part.remove_prefix(3);
        return part.size() <= 8 && AllOf(part, IsLowerHex);
    }
    return AllOf(part, IsDigit);
}

// When the copy was taken, "YYYYMMDD-HHMMSS", and which of the copies of that second it is.
struct CopyOrder {
    std::string stamp;
    unsigned copy = 1;
    auto operator<=>(const CopyOrder&) const = default;
};

std::optional<CopyOrder> OrderOfName(const fs::path& backup, const std::string& name) {
    const std::string stem = Utf8FromPath(backup.stem()) + "-";
    const std::string extension = Utf8FromPath(backup.extension());
    if (name.size() <= stem.size() + extension.size() || !name.starts_with(stem) ||
        !name.ends_with(extension)) {
        return std::nullopt;
    }
    std::vector<std::string_view> parts = Split(
        std::string_view(name).substr(stem.size(), name.size() - stem.size() - extension.size()));
    // A copy made in a second that already had one carries "-2", "-3", ...
    CopyOrder order;
    const auto number = [](std::string_view part, unsigned& value) {
        return AllOf(part, IsDigit) && part.front() != '0' &&
               std::from_chars(part.data(), part.data() + part.size(), value).ec == std::errc();
    };
    if (parts.size() >= 3 && parts.back().size() != 6 && number(parts.back(), order.copy) &&
        order.copy >= 2) {
        parts.pop_back();
    }
    if (parts.size() == 3 && IsModemPart(parts.front())) {
        parts.erase(parts.begin());
    }
    if (parts.size() != 2 || parts[0].size() != 8 || parts[1].size() != 6 ||
        !AllOf(parts[0], IsDigit) || !AllOf(parts[1], IsDigit)) {
        return std::nullopt;
    }
    order.stamp = std::string(parts[0]) + "-" + std::string(parts[1]);
    return order;
}

std::vector<fs::path> SurplusDatedCopies(const fs::path& backup, const fs::path& spared, int kept) {
    std::vector<std::pair<CopyOrder, fs::path>> copies;
    const fs::path folder = backup.has_parent_path() ? backup.parent_path() : fs::path(".");
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        std::error_code statusCode;
        // Only the files made here: a link with a copy's name is not one, nor what it names.
        if (!fs::is_regular_file(it->symlink_status(statusCode))) {
            continue;
        }
        const fs::path& path = it->path();
        if (std::optional<CopyOrder> order = OrderOfName(backup, Utf8FromPath(path.filename()))) {
            if (path.filename() == spared.filename()) {
                --kept;  // newest by what it holds, whatever its name says
                continue;
            }
            copies.emplace_back(std::move(*order), path);
        }
    }
    const size_t keep = static_cast<size_t>(std::max(kept, 0));
    const size_t surplus = copies.size() > keep ? copies.size() - keep : 0;
    std::sort(copies.begin(), copies.end());
    std::vector<fs::path> oldest;
    for (size_t i = 0; i < surplus; ++i) {
        oldest.push_back(copies[i].second);
    }
    return oldest;
}

}  // namespace

bool KeptNvCopiesFromSetting(const char* text, int& copies, std::string& reason) {
    copies = kDefaultKeptNvCopies;
    if (text == nullptr || *text == '\0') {
        return true;
    }
    const std::string_view value(text);
    int parsed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (error != std::errc() || end != value.data() + value.size() || parsed < 1 ||
        parsed > kMostKeptNvCopies) {
        reason = "VARNHOLT_NV_COPIES must be a whole number of dated NV backup copies from 1 to " +
                 std::to_string(kMostKeptNvCopies) + ", not \"" + std::string(value) + "\"";
        return false;
    }
    copies = parsed;
    return true;
}

int KeptNvCopiesFromEnvironment() {
    int copies = kDefaultKeptNvCopies;
    std::string ignored;
    KeptNvCopiesFromSetting(std::getenv("VARNHOLT_NV_COPIES"), copies, ignored);
    return copies;
}

void RemoveSurplusDatedCopies(const fs::path& backup, const fs::path& spared, int kept) {
    for (const fs::path& path : SurplusDatedCopies(backup, spared, kept)) {
        // Removes a name, never what a link there would point to.
        std::error_code ignored;
        fs::remove(path, ignored);
    }
}

}  // namespace varnholt
