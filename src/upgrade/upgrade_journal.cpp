#include "upgrade/upgrade_journal.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <span>
#include <sstream>

#include "platform/bounded_read.h"
#include "platform/new_file.h"
#include "platform/utf8_path.h"

namespace varnholt {
namespace {

constexpr char kFirstLine[] = "varnholt upgrade journal 1";
constexpr char kLastLine[] = "end";
// Far above what a journal holds: anything longer is not one of ours.
constexpr size_t kMaxJournalBytes = 8192;

constexpr std::array<const char*, 8> kPhaseNames = {
    "backup-complete", "download-mode-entered", "efs-erased",       "images-written",
    "restarted",       "restore-begun",         "restore-complete", "closed"};

const char* PhaseName(JournalPhase phase) {
    return kPhaseNames[static_cast<size_t>(phase)];
}

std::optional<JournalPhase> PhaseNamed(const std::string& name) {
    for (size_t i = 0; i < kPhaseNames.size(); ++i) {
        if (name == kPhaseNames[i]) {
            return static_cast<JournalPhase>(i);
        }
    }
    return std::nullopt;
}

std::string EsnText(const std::optional<uint32_t>& esn) {
    if (!esn) {
        return "-";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(*esn));
    return text;
}

std::optional<uint32_t> ParseHex32(const std::string& text) {
    if (text.empty() || text.size() > 8 ||
        text.find_first_not_of("0123456789abcdef") != text.npos) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

bool IsDigits(const std::string& text, size_t length) {
    return text.size() == length && text.find_first_not_of("0123456789") == text.npos;
}

bool IsSha256(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == text.npos;
}

// "key value" lines between the first and the last line; every key once.
std::optional<std::map<std::string, std::string>> Fields(const std::string& text,
                                                         std::string& problem) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kFirstLine) {
        problem = "it is not an upgrade journal of this version";
        return std::nullopt;
    }
    std::map<std::string, std::string> fields;
    while (std::getline(lines, line)) {
        if (line == kLastLine) {
            if (lines.peek() != std::char_traits<char>::eof()) {
                problem = "text follows its end";
                return std::nullopt;
            }
            return fields;
        }
        const size_t space = line.find(' ');
        if (space == line.npos ||
            !fields.emplace(line.substr(0, space), line.substr(space + 1)).second) {
            problem = "the line \"" + line.substr(0, 40) + "\" is not one of its fields";
            return std::nullopt;
        }
    }
    problem = "it is cut off before its end";
    return std::nullopt;
}

std::optional<UpgradeJournal> JournalOfFields(const std::map<std::string, std::string>& fields,
                                              std::string& problem) {
    for (const char* key : {"line", "esn", "imei", "usb", "backup", "sha256", "phase"}) {
        if (!fields.count(key)) {
            problem = std::string("its field ") + key + " is missing";
            return std::nullopt;
        }
    }
    if (fields.size() != 7) {
        problem = "it holds fields of another version";
        return std::nullopt;
    }
    UpgradeJournal journal;
    const std::string& line = fields.at("line");
    const std::optional<JournalPhase> phase = PhaseNamed(fields.at("phase"));
    const std::string& esn = fields.at("esn");
    const std::string& imei = fields.at("imei");
    if (line.size() != 1 || line[0] < '1' || line[0] > '8' || !phase ||
        (esn != "-" && !ParseHex32(esn)) || (imei != "-" && !IsDigits(imei, 15)) ||
        fields.at("backup").empty() || !IsSha256(fields.at("sha256"))) {
        problem = "a field holds a value no journal has";
        return std::nullopt;
    }
    journal.line = line[0] - '1';
    journal.phase = *phase;
    if (esn != "-") {
        journal.esn = ParseHex32(esn);
    }
    if (imei != "-") {
        journal.imei = imei;
    }
    const std::string& usb = fields.at("usb");
    journal.usbPlace = usb == "-" ? "" : usb;
    journal.backupPath = fields.at("backup");
    journal.backupSha256 = fields.at("sha256");
    return journal;
}

}  // namespace

bool CutMidUpgrade(const UpgradeJournal& journal) {
    return journal.phase >= JournalPhase::EfsErased &&
           journal.phase < JournalPhase::RestoreComplete;
}

bool ImagesKnownWritten(const UpgradeJournal& journal) {
    return journal.phase >= JournalPhase::ImagesWritten;
}

std::string EncodeJournal(const UpgradeJournal& journal) {
    return std::string(kFirstLine) + "\n" +                     //
           "line " + std::to_string(journal.line + 1) + "\n" +  //
           "esn " + EsnText(journal.esn) + "\n" +               //
           "imei " + journal.imei.value_or("-") + "\n" +        //
           "usb " + (journal.usbPlace.empty() ? "-" : journal.usbPlace) + "\n" + "backup " +
           journal.backupPath + "\n" +                //
           "sha256 " + journal.backupSha256 + "\n" +  //
           "phase " + PhaseName(journal.phase) + "\n" + kLastLine + "\n";
}

std::optional<UpgradeJournal> DecodeJournal(const std::string& text, std::string& problem) {
    const std::optional<std::map<std::string, std::string>> fields = Fields(text, problem);
    if (!fields) {
        return std::nullopt;
    }
    return JournalOfFields(*fields, problem);
}

std::string JournalPathFor(const std::string& backupPath) {
    std::filesystem::path path = PathFromUtf8(backupPath);
    path.replace_extension(".journal");
    return Utf8FromPath(path);
}

JournalFile ReadJournalFile(const std::string& path) {
    std::error_code code;
    if (!std::filesystem::exists(std::filesystem::symlink_status(PathFromUtf8(path), code))) {
        return {};
    }
    const FileRead read = ReadBoundedFile(PathFromUtf8(path), kMaxJournalBytes, Links::Refused);
    if (!read) {
        return {std::nullopt, read.Reason(kMaxJournalBytes)};
    }
    JournalFile file;
    file.journal = DecodeJournal(std::string(read.bytes.begin(), read.bytes.end()), file.problem);
    return file;
}

std::string WriteJournalFile(const std::string& path, const UpgradeJournal& journal) {
    // One field a line: a name with a line break in it would read back as another journal.
    if (journal.backupPath.find_first_of("\r\n") != std::string::npos ||
        journal.usbPlace.find_first_of("\r\n") != std::string::npos) {
        return "the NV backup's name or the USB place holds a line break";
    }
    const std::string text = EncodeJournal(journal);
    const std::error_code code = WriteNewFile(
        PathFromUtf8(path), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
        FileReaders::OwnerOnly);
    return code ? code.message() : "";
}

}  // namespace varnholt
