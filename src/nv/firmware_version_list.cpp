/*
 * Asks the modem for its version text, in up to three tries, and looks the answer up in a fixed
 * list. Case is ignored for the letters a to z, but otherwise the whole text must match.
 */
#include "nv/firmware_version_list.h"

#include <algorithm>
#include <string>

namespace varnholt {
namespace {

// Keep new entries in capitals: only the text asked about is converted, so an entry with a small
// letter would never match.
constexpr std::string_view kListedVersions[] = {
    "BD_BRISADASTELV1.0.0B01",     "BD_NORDVIKDASTELV1.0.0B06",
    "BD_EENORDVIKDASTELV1.0.0B01", "BD_EENORDVIKDASTELV1.0.0B02",
    "BD_NORDVIKDASTELV1.0.0B07",   "BD_NORDVIKDASTELV1.0.0B08",
    "BD_NORDVIKDASTELV1.0.0B09",   "BD_CLNORDVIKDASTELV1.0.0B01_T20080927",
};

constexpr int kVersionQueries = 3;
constexpr uint32_t kQueryRetryWaitMs = 1000;

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool IsListedVersionText(std::string_view version) {
    std::string upper(version);
    std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
    return std::find(std::begin(kListedVersions), std::end(kListedVersions), upper) !=
           std::end(kListedVersions);
}

bool IsListedFirmwareVersion(PhoneLink& link, Clock& clock) {
    SwVersionText version{};
    for (int query = 0; query < kVersionQueries; ++query) {
        if (link.GetSwVersion(version)) {
            break;
        }
        // The wait follows the last failed try too, so a silent modem costs three seconds of
        // sleep.
        clock.Sleep(kQueryRetryWaitMs);
    }
    // Without a NUL, the whole array is the text.
    const auto end = std::find(version.begin(), version.end(), '\0');
    return IsListedVersionText(std::string_view(version.data(), end - version.begin()));
}

}  // namespace varnholt
