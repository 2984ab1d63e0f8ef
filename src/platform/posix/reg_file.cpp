/*
 * Converts between .reg text and registry contents, for string and dword values under
 * HKEY_LOCAL_MACHINE. Reading loads the file up to a size bound, then parses it line by line into
 * the section of the latest header; lines that are not understood are skipped and do not fail the
 * file. Writing first checks that each entry fits on a line, then formats the whole text and hands
 * it over in one piece.
 */
#include "platform/posix/reg_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/bounded_read.h"
#include "platform/new_file.h"

namespace varnholt {
namespace {

constexpr std::string_view kMachineHive = "HKEY_LOCAL_MACHINE";

char LowerAscii(char c) {
    // The cast matters for bytes above 127: as negative values they would be outside what tolower
    // accepts.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

std::string_view Trim(std::string_view text) {
    // Carriage returns are trimmed too, so lines ending in CR LF parse like those ending in LF.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A quoted text with \\ and \" escapes; on success `text` is left just past the closing quote.
std::optional<std::string> TakeQuoted(std::string_view& text) {
    if (text.empty() || text.front() != '"') {
        return std::nullopt;
    }
    std::string result;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            text.remove_prefix(i + 1);
            return result;
        }
        // A backslash before any other character is kept as it stands, so a hand-written "C:\new"
        // loses nothing, while "C:\\new" gives the same text.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
            result += text[++i];
        } else {
            result += c;
        }
    }
    // No closing quote was found; text has not been moved, as only the success path removes a
    // prefix.
    return std::nullopt;
}

std::optional<uint32_t> ParseDword(std::string_view digits) {
    uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    // Eight hex digits fill exactly 32 bits, so no accepted length can overflow: "0000001f" gives
    // 31. A "0x" prefix is refused below, as parsing stops at the x.
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    const auto [stop, error] = std::from_chars(digits.data(), end, value, 16);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// Knows two forms, a quoted string and "dword:" with hex digits. Others, such as "hex:" data, give
// nothing, and so does a string with more text after its closing quote.
std::optional<RegistryValue> ParseValue(std::string_view text) {
    if (!text.empty() && text.front() == '"') {
        std::optional<std::string> value = TakeQuoted(text);
        if (!value || !Trim(text).empty()) {
            return std::nullopt;
        }
        return *value;
    }
    constexpr std::string_view kDword = "dword:";
    if (text.size() > kDword.size() && EqualsIgnoringCase(text.substr(0, kDword.size()), kDword)) {
        if (std::optional<uint32_t> value = ParseDword(Trim(text.substr(kDword.size())))) {
            return *value;
        }
    }
    return std::nullopt;
}

// "[HKEY_LOCAL_MACHINE\key]" gives "key"; a header of another hive gives nothing.
std::optional<std::string> MachineKeyOf(std::string_view header) {
    // Drops the brackets; the caller has checked that both are there, so the header has at least
    // two characters.
    header = header.substr(1, header.size() - 2);
    if (EqualsIgnoringCase(header, kMachineHive)) {
        // The hive itself is the empty key, which differs from the missing result for another
        // hive.
        return std::string();
    }
    // The size test makes the index below valid, and the backslash test keeps out a longer hive
    // name that merely begins the same way.
    if (header.size() > kMachineHive.size() &&
        EqualsIgnoringCase(header.substr(0, kMachineHive.size()), kMachineHive) &&
        header[kMachineHive.size()] == '\\') {
        return std::string(header.substr(kMachineHive.size() + 1));
    }
    return std::nullopt;
}

void ParseValueLine(std::string_view line, RegistryValues& values) {
    std::string name;
    // An @ stands for the key's default value, kept under the empty name. The line must not be
    // empty, which ParseRegFile ensures.
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else if (std::optional<std::string> quoted = TakeQuoted(line)) {
        name = *quoted;
    } else {
        return;
    }
    line = Trim(line);
    if (line.empty() || line.front() != '=') {
        return;
    }
    if (std::optional<RegistryValue> value = ParseValue(Trim(line.substr(1)))) {
        // A name that is repeated in a section takes its last readable value.
        values.insert_or_assign(std::move(name), std::move(*value));
    }
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

std::string Quoted(std::string_view text) {
    std::string result = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            result += '\\';
        }
        result += c;
    }
    return result + '"';
}

std::string FormatValue(const RegistryValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return Quoted(*text);
    }
    // "dword:" with eight digits and the terminator takes 15 bytes; 31 becomes "dword:0000001f".
    char digits[16];
    std::snprintf(digits, sizeof digits, "dword:%08x", std::get<uint32_t>(value));
    return digits;
}

// Quoted does not escape line breaks and the parser works by lines, so an entry holding one would
// be torn apart when read back. Gives the first such key or key and name, for the error text.
std::optional<std::string> FirstUnwritableName(const RegistryContents& contents) {
    for (const auto& [key, values] : contents) {
        if (HasLineBreak(key)) {
            return key;
        }
        for (const auto& [name, value] : values) {
            const auto* text = std::get_if<std::string>(&value);
            if (HasLineBreak(name) || (text != nullptr && HasLineBreak(*text))) {
                return key + "\\" + name;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// Orders names without regard to case, so a map sorted by it takes COM3 and com3 for one entry.
bool RegistryNameLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return LowerAscii(x) < LowerAscii(y);
    });
}

RegistryContents ParseRegFile(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the mark would hide a section header on the first line.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    RegistryContents contents;
    RegistryValues* section = nullptr;
    bool continued = false;  // inside a binary value spread over lines ending in a backslash
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // A last line without a newline takes the rest of the text, which ends the loop.
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        // The flag for the next line is set before this one can be skipped, so a run of continued
        // lines is passed over to its end. The first line, such as a name with "hex:01,\", is
        // still parsed but yields no value.
        const bool wasContinued = std::exchange(continued, !line.empty() && line.back() == '\\');
        if (wasContinued || line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            const std::optional<std::string> key = MachineKeyOf(line);
            // A key whose header comes twice goes on filling the same section. Under another hive
            // the pointer is null, so the values there are ignored until the next header of this
            // hive.
            section = key ? &contents[*key] : nullptr;
        } else if (section != nullptr) {
            ParseValueLine(line, *section);
        }
    }
    return contents;
}

std::string FormatRegFile(const RegistryContents& contents) {
    std::string text = "Windows Registry Editor Version 5.00\n";
    for (const auto& [key, values] : contents) {
        text += "\n[";
        text += kMachineHive;
        text += key.empty() ? "" : "\\" + key;
        text += "]\n";
        for (const auto& [name, value] : values) {
            text += (name.empty() ? "@" : Quoted(name)) + "=" + FormatValue(value) + "\n";
        }
    }
    return text;
}

bool WriteRegFile(const std::filesystem::path& path, const RegistryContents& contents,
                  std::string& reason) {
    // Checked before anything on disk is touched, so a refused entry leaves the existing file as
    // it was.
    if (std::optional<std::string> bad = FirstUnwritableName(contents)) {
        reason = "registry entry with a line break cannot be written: " + *bad;
        return false;
    }
    if (path.has_parent_path()) {
        if (const std::error_code error = CreateFolders(path.parent_path())) {
            reason = "cannot create " + path.parent_path().string() + ": " + error.message();
            return false;
        }
    }
    const std::string text = FormatRegFile(contents);
    if (const std::error_code error =
            WriteNewFile(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                         FileReaders::Everyone)) {
        reason = "cannot write " + path.string() + ": " + error.message();
        return false;
    }
    return true;
}

std::optional<RegistryContents> ReadRegFile(const std::filesystem::path& path,
                                            std::string& reason) {
    const FileRead read = ReadBoundedFile(path, kRegFileMaxBytes);
    // Only a file that does not exist counts as empty; one that is too large or unreadable gives
    // no contents and a reason, so that the caller can tell the two apart.
    if (read.refusal == ReadRefusal::Unopened &&
        read.error == std::errc::no_such_file_or_directory) {
        return RegistryContents{};
    }
    if (!read) {
        reason = "cannot read " + path.string() + ": " + read.Reason(kRegFileMaxBytes);
        return std::nullopt;
    }
    return ParseRegFile({reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()});
}

}  // namespace varnholt
