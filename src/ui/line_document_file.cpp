#include "ui/line_document_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/bounded_read.h"
#include "platform/utf8_path.h"

namespace varnholt {

static_assert(std::endian::native == std::endian::little,
              "line records are stored as the little-endian memory image");

namespace {

// Where a text lies within a record's bytes, so that one loop can check fields of different
// widths.
struct TextField {
    std::string_view name;
    size_t offset;
    size_t width;
};

#define VARNHOLT_TEXT_FIELD(name, member)                              \
    TextField {                                                        \
        name, offsetof(LineRecord, member), sizeof(LineRecord::member) \
    }

// The terminator check sees only the fields listed here, so a new text member of LineRecord needs
// its own entry.
constexpr std::array kTextFields{
    VARNHOLT_TEXT_FIELD("partition image path", partitionImagePath),
    VARNHOLT_TEXT_FIELD("primary boot loader path", primaryBootLoaderPath),
    VARNHOLT_TEXT_FIELD("qcsblhd_cfgdata image path", qcsblhdCfgdataImagePath),
    VARNHOLT_TEXT_FIELD("qcsbl image path", qcsblImagePath),
    VARNHOLT_TEXT_FIELD("oemsblhd image path", oemsblhdImagePath),
    VARNHOLT_TEXT_FIELD("oemsbl image path", oemsblImagePath),
    VARNHOLT_TEXT_FIELD("amsshd image path", amsshdImagePath),
    VARNHOLT_TEXT_FIELD("amss image path", amssImagePath),
    VARNHOLT_TEXT_FIELD("image folder", imageFolder),
    VARNHOLT_TEXT_FIELD("efs image path", efsImagePath),
    VARNHOLT_TEXT_FIELD("first reserved text", reservedText1),
    VARNHOLT_TEXT_FIELD("NV directory", nvDirectory),
    VARNHOLT_TEXT_FIELD("upgrade file path", upgradeFilePath),
    VARNHOLT_TEXT_FIELD("boot file path", bootFilePath),
    VARNHOLT_TEXT_FIELD("flash programmer path", flashProgrammerPath),
    VARNHOLT_TEXT_FIELD("NV backup file path", nvBackupFilePath),
    VARNHOLT_TEXT_FIELD("default NV file", defaultNvFile),
    VARNHOLT_TEXT_FIELD("second reserved text", reservedText2),
};

#undef VARNHOLT_TEXT_FIELD

constexpr int kMaxPortNumber = 255;

std::string CheckRecord(const LineRecord& record, int line) {
    const auto* bytes = reinterpret_cast<const char*>(&record);
    const std::string where = " of line " + std::to_string(line + 1);
    for (const TextField& field : kTextFields) {
        // The search stops at the field's width, so a zero byte in the next field cannot pass for
        // this one's terminator. A zero in the last byte is still accepted.
        if (std::memchr(bytes + field.offset, '\0', field.width) == nullptr) {
            return "The document file is refused: the " + std::string(field.name) + where +
                   " has no terminator";
        }
    }
    const std::pair<std::string_view, int32_t> ports[] = {{"DIAG port number", record.diagPort},
                                                          {"DATA port number", record.dataPort}};
    for (const auto& [name, value] : ports) {
        if (value < 0 || value > kMaxPortNumber) {
            return "The document file is refused: the " + std::string(name) + where + " is " +
                   std::to_string(value) + ", not 0 to 255";
        }
    }
    return {};
}

}  // namespace

std::vector<uint8_t> StoreLineRecords(const LineRecords& records) {
    std::vector<uint8_t> file(kDocumentFileSize);
    std::memcpy(file.data(), records.data(), kDocumentFileSize);
    return file;
}

std::string LoadLineRecords(const std::vector<uint8_t>& file, LineRecords& records) {
    LineRecords loaded = records;
    // An empty file has no data pointer to copy from.
    std::copy_n(file.begin(), std::min(file.size(), kDocumentFileSize),
                reinterpret_cast<uint8_t*>(loaded.data()));
    // Lines that the file did not reach are checked too, so even an empty file is refused when a
    // current record breaks the rules.
    for (int line = 0; line < kLineCount; ++line) {
        if (std::string reason = CheckRecord(loaded[line], line); !reason.empty()) {
            return reason;
        }
    }
    records = loaded;
    return {};
}

std::string ReadDocumentFile(const std::string& path, std::vector<uint8_t>& bytes) {
    FileRead read =
        ReadBoundedFile(PathFromUtf8(path), kDocumentFileSize, Links::Followed, Excess::LeftUnread);
    if (!read) {
        return "cannot read the document file " + path + ": " + read.Reason(kDocumentFileSize);
    }
    bytes = std::move(read.bytes);
    return "";
}

}  // namespace varnholt
