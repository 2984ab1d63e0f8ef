#pragma once

#include <filesystem>
#include <string>

namespace varnholt {

// How many dated copies of a line's backup are kept beside it, unless VARNHOLT_NV_COPIES says
// otherwise: a station that upgrades all day would otherwise fill its disk with them.
constexpr int kDefaultKeptNvCopies = 10;
constexpr int kMostKeptNvCopies = 1000000;

// The number a setting gives: the default when it is unset or empty; false with the reason when
// it is no whole number from 1 to kMostKeptNvCopies.
bool KeptNvCopiesFromSetting(const char* text, int& copies, std::string& reason);
// VARNHOLT_NV_COPIES, or the default where it is wrong (the program refuses to start on that).
int KeptNvCopiesFromEnvironment();

// Removes the oldest of the regular files beside `backup` whose names are those of its dated
// copies, "<stem>-[<IMEI or esnHEX>-]YYYYMMDD-HHMMSS[-N]<extension>", beyond the newest `kept`
// by the date in the name; `spared` counts among those kept whatever its date says. A link
// with such a name, a copy marked incomplete and any other file stay. One that cannot be removed
// stays, to be tried with the next copy.
void RemoveSurplusDatedCopies(const std::filesystem::path& backup,
                              const std::filesystem::path& spared, int kept);

}  // namespace varnholt
