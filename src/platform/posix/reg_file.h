#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace varnholt {

// Registry key and value names compare without regard to ASCII case, as on Windows.
struct RegistryNameLess {
    bool operator()(std::string_view a, std::string_view b) const;
};

using RegistryValue = std::variant<uint32_t, std::string>;
using RegistryValues = std::map<std::string, RegistryValue, RegistryNameLess>;
// Keys below HKEY_LOCAL_MACHINE ("SYSTEM\\CurrentControlSet\\..."), each with its values.
using RegistryContents = std::map<std::string, RegistryValues, RegistryNameLess>;

// Reads the text of a .reg file ("REGEDIT4" or "Windows Registry Editor Version 5.00"), UTF-8.
// Keeps the REG_SZ and REG_DWORD values of HKEY_LOCAL_MACHINE; other hives, other value types and
// malformed lines are passed over.
RegistryContents ParseRegFile(std::string_view text);

std::string FormatRegFile(const RegistryContents& contents);

// The largest .reg file read: the files of eight modems' ports take a few kilobytes, so anything
// near this is no file of ours.
constexpr size_t kRegFileMaxBytes = 1 << 20;

// The contents of a .reg file; a missing file is empty. Nothing, with the reason naming the file,
// when it is no regular file of at most kRegFileMaxBytes or cannot be read.
std::optional<RegistryContents> ReadRegFile(const std::filesystem::path& path, std::string& reason);

// Writes the file through a NewFile, so that a reader sees either the old or the new contents,
// never a part. Creates missing folders. False with the
// reason when it fails; names or texts with line breaks are refused, since the format cannot hold
// them.
bool WriteRegFile(const std::filesystem::path& path, const RegistryContents& contents,
                  std::string& reason);

}  // namespace varnholt
