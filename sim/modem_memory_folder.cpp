/*
 * Turns a ModemMemory into files under one folder and back. Keep holds a copy of what it last
 * wrote and compares the memory with it part by part, so that only the parts that differ are
 * written. Load parses the text file first, since that names the flash images and tells whether an
 * image is open, then reads the NV lists and the open image. The text file marks the folder as
 * holding a modem: without it Load returns nothing. Each format has a writer and a reader here
 * that must change together. Load leaves the copy alone, so a first Keep after it writes
 * everything again.
 */
#include "sim/modem_memory_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "platform/bounded_read.h"
#include "platform/new_file.h"

namespace varnholt::sim {

namespace fs = std::filesystem;

namespace {

// Compared whole with the first line, so a text with any other header is refused rather than half
// understood.
constexpr std::string_view kTextHeader = "varnholt-sim modem memory 1";
constexpr std::string_view kNvHeader = "VHSIMNV1";
// Item number in two bytes, access in one, then the data at its fixed length. Having no
// separators, the list can be checked by its size alone.
constexpr size_t kNvRecord = 2 + 1 + sizeof(NvBytes);
constexpr char kTextFile[] = "memory.txt";
constexpr char kNvFile[] = "nv";
constexpr char kNvBeforeFile[] = "nv-before";
constexpr char kOpenImageFile[] = "open-image";
constexpr char kFlashFolder[] = "flash";

// Takes the reason from errno, so nothing that may change errno belongs between the failed
// operation and this call.
[[noreturn]] void Fail(const std::string& what, const fs::path& file) {
    throw std::runtime_error(what + " " + file.string() + ": " + std::strerror(errno));
}

// Also the end for a missing or unreadable file: once the text file exists, whatever else Load
// needs has to be there too.
[[noreturn]] void Damaged(const fs::path& file, const std::string& why) {
    throw std::runtime_error("the simulated modem's memory " + file.string() + " is damaged (" +
                             why + "); --factory-fresh starts the modem anew");
}

using Bytes = std::vector<uint8_t>;

void WriteWhole(const fs::path& file, std::span<const uint8_t> bytes) {
    if (const std::error_code error = WriteNewFile(file, bytes, FileReaders::Everyone)) {
        throw std::runtime_error("cannot write " + file.string() + ": " + error.message());
    }
}

// Writes just the characters of the view, with no terminating zero.
void WriteWhole(const fs::path& file, std::string_view text) {
    WriteWhole(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// As a flash takes a block: over the bytes that were there.
void WriteInPlace(const fs::path& file, size_t at, std::span<const uint8_t> bytes) {
    // A stream opened from the path itself, so that Windows takes its wide name as it is.
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    // Opening for reading as well keeps the old contents and fails when there is no file; opening
    // for output alone would empty it.
    if (!out) {
        Fail("cannot open", file);
    }
    out.seekp(static_cast<std::streamoff>(at));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream's buffer, so a failure in the last bytes shows in the check
    // below.
    out.close();
    if (!out) {
        Fail("cannot write", file);
    }
}

// No image the simulated flash holds is larger, and no NV list or text file comes near it.
constexpr size_t kLargestFile = 64 * 1024 * 1024;

Bytes ReadWhole(const fs::path& file) {
    FileRead read = ReadBoundedFile(file, kLargestFile);
    if (!read) {
        // A file that is not there gets a plain word; other refusals, such as one over the size
        // limit, carry the reader's own reason.
        Damaged(file, read.refusal == ReadRefusal::Unopened &&
                              read.error == std::errc::no_such_file_or_directory
                          ? "missing"
                          : read.Reason(kLargestFile));
    }
    // A member is not moved out by itself on return; without the move the whole file would be
    // copied.
    return std::move(read.bytes);
}

// Item numbers go out low byte first whatever the host's byte order: item 0x1234 becomes 34 12.
// ReadNv takes the same layout apart.
std::string FormatNv(const NvStore& store) {
    std::string bytes(kNvHeader);
    for (const auto& [item, value] : store.Items()) {
        bytes.push_back(static_cast<char>(item & 0xFF));
        bytes.push_back(static_cast<char>(item >> 8));
        bytes.push_back(static_cast<char>(value.access));
        bytes.append(reinterpret_cast<const char*>(value.data.data()), value.data.size());
    }
    return bytes;
}

NvStore ReadNv(const fs::path& file) {
    const Bytes bytes = ReadWhole(file);
    // The size is tested first, so that the header comparison does not run past the end of a short
    // file. A file of just the header is an empty list; a partial record at the end is refused.
    if (bytes.size() < kNvHeader.size() || (bytes.size() - kNvHeader.size()) % kNvRecord != 0 ||
        !std::equal(kNvHeader.begin(), kNvHeader.end(), bytes.begin())) {
        Damaged(file, "not a list of NV items");
    }
    NvStore store;
    // The header is 8 bytes, so the first record has its item number at 8 and 9, its access at 10
    // and its data from 11.
    for (size_t at = kNvHeader.size(); at < bytes.size(); at += kNvRecord) {
        const uint8_t access = bytes[at + 2];
        // Checked before the cast, so that no value above ReadOnly, taken here as the highest,
        // gets into the store.
        if (access > static_cast<uint8_t>(NvItem::Access::ReadOnly)) {
            Damaged(file, "an item of no known access");
        }
        NvItem value{{}, static_cast<NvItem::Access>(access)};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 3), value.data.size(),
                    value.data.begin());
        store.Set(static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8), value);
    }
    return store;
}

// Image names come from the file; one that leaves the flash folder is no image of ours.
bool PlainName(const std::string& name) {
    // Both separators are refused on every platform: "amss.mbn" passes, "../nv" does not.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// Keep compares this text with the last one to decide on a write, so equal memories have to give
// equal text; the set and the map help by iterating in sorted order. Load accepts the lines after
// the header in any order.
std::string FormatText(const ModemMemory& memory) {
    std::ostringstream text;
    text << kTextHeader << "\n";
    text << "esn " << memory.esn << "\n";
    text << "imei " << memory.imei << "\n";
    text << "firmware-version " << memory.firmware.version << "\n";
    text << "firmware-build " << memory.firmware.buildId << "\n";
    // As an int, because a stream prints a uint8_t as a character.
    text << "downmode " << int{memory.downMode} << "\n";
    text << "autorun " << int{memory.autorun} << "\n";
    text << "kdiag " << memory.kdiagMode << "\n";
    text << "restarts " << memory.restarts << "\n";
    text << "flash " << (memory.flashUnfinished ? "unfinished" : "finished") << "\n";
    text << "closed-since-table";
    for (uint8_t type : memory.closedSinceTable) {
        text << " " << int{type};
    }
    text << "\n";
    // The size is left out; Load takes it from the length of the image's file.
    for (const auto& [file, image] : memory.flashed) {
        text << "image " << file << " " << (image.closed ? "closed" : "open") << " "
             << image.unwritten << "\n";
    }
    if (memory.open) {
        text << "open " << int{memory.open->type};
        // The end is exclusive: one block of 1024 bytes at address 0 is written as 0-1024.
        for (const auto& [begin, end] : memory.open->written.Ranges()) {
            text << " " << begin << "-" << end;
        }
        text << "\n";
    }
    return text.str();
}

// Splits the text into lines of a key and its values. Next must succeed before the others are
// used; Word and Number then consume the values from left to right, while Rest gives all of them
// whatever was consumed. It keeps references to the path and the stream, which must outlive it.
class TextReader {
  public:
    TextReader(const fs::path& file, std::istream& in) : file_(file), in_(in) {}

    bool Next() {
        ++line_;
        if (!std::getline(in_, text_)) {
            return false;
        }
        // The previous line usually leaves the stream at its end; without clearing that state
        // nothing could be extracted from the new text.
        words_.clear();
        words_.str(text_);
        words_ >> key_;
        return true;
    }
    const std::string& Key() const { return key_; }
    // The rest of the line after the key and its space.
    std::string Rest() const {
        // Keeps the spaces inside a value, which Word would split at. A key with nothing behind it
        // gives an empty string.
        return text_.size() > key_.size() ? text_.substr(key_.size() + 1) : "";
    }
    uint64_t Number(uint64_t highest) {
        std::string word;
        words_ >> word;
        size_t used = 0;
        uint64_t value = 0;
        try {
            value = std::stoull(word, &used);
        } catch (const std::exception&) {
            // No word that got this far has length 0 except the empty one, which is tested by
            // itself, so this forces the refusal below. Trailing characters fail the same test:
            // "12x" uses 2 of its 3.
            used = 0;
        }
        if (word.empty() || used != word.size() || value > highest) {
            Bad("\"" + word + "\" is no number up to " + std::to_string(highest));
        }
        return value;
    }
    // Empty at the end of the line, which is how the loop over the open image's ranges stops.
    std::string Word() {
        std::string word;
        words_ >> word;
        return word;
    }
    // Blanks are skipped first, so trailing ones still count as the end.
    bool AtEnd() { return !(words_ >> std::ws) || words_.peek() == std::char_traits<char>::eof(); }
    [[noreturn]] void Bad(const std::string& why) const {
        Damaged(file_, "line " + std::to_string(line_) + ": " + why);
    }

  private:
    const fs::path& file_;
    std::istream& in_;
    std::string text_;
    std::string key_;
    std::istringstream words_;
    int line_ = 0;
};

}  // namespace

std::optional<ModemMemory> ModemMemoryFolder::Load() const {
    const fs::path textFile = folder_ / kTextFile;
    std::error_code error;
    // Looks at the link itself, so a link that leads nowhere counts as present and is reported as
    // damage instead of passing for an empty folder.
    if (!fs::exists(fs::symlink_status(textFile, error))) {
        return std::nullopt;
    }
    const Bytes bytes = ReadWhole(textFile);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    TextReader reader(textFile, in);
    // The header has spaces in it, so the key and the rest are joined again to compare the line as
    // a whole.
    if (!reader.Next() || reader.Key() + " " + reader.Rest() != kTextHeader) {
        reader.Bad("not a simulated modem's memory of this version");
    }
    ModemMemory memory;
    std::vector<std::pair<size_t, size_t>> openRanges;
    std::optional<uint8_t> openType;
    // A key that does not appear leaves the member at its default; an unknown one is refused.
    while (reader.Next()) {
        const std::string& key = reader.Key();
        if (key == "esn") {
            memory.esn = static_cast<uint32_t>(reader.Number(UINT32_MAX));
        } else if (key == "imei") {
            memory.imei = reader.Rest();
        } else if (key == "firmware-version") {
            memory.firmware.version = reader.Rest();
        } else if (key == "firmware-build") {
            memory.firmware.buildId = reader.Rest();
        } else if (key == "downmode") {
            memory.downMode = static_cast<uint8_t>(reader.Number(0xFF));
        } else if (key == "autorun") {
            memory.autorun = static_cast<uint8_t>(reader.Number(0xFF));
        } else if (key == "kdiag") {
            memory.kdiagMode = static_cast<int>(reader.Number(9));
        } else if (key == "restarts") {
            memory.restarts = static_cast<uint32_t>(reader.Number(UINT32_MAX));
        } else if (key == "flash") {
            const std::string state = reader.Word();
            if (state != "finished" && state != "unfinished") {
                reader.Bad("the flash is neither finished nor unfinished");
            }
            memory.flashUnfinished = state == "unfinished";
        } else if (key == "closed-since-table") {
            while (!reader.AtEnd()) {
                memory.closedSinceTable.insert(static_cast<uint8_t>(reader.Number(0xFF)));
            }
        } else if (key == "image") {
            const std::string file = reader.Word();
            const std::string closed = reader.Word();
            // Must come before the name is joined to a path and read below.
            if (!PlainName(file) || (closed != "closed" && closed != "open")) {
                reader.Bad("not an image");
            }
            const size_t unwritten = reader.Number(SIZE_MAX);
            Bytes bytes = ReadWhole(folder_ / kFlashFolder / file);
            // The size has to be taken before the next line moves the bytes away.
            memory.flashed[file] = {file, bytes.size(), closed == "closed", unwritten, {}};
            memory.flashedBytes[file] = std::move(bytes);
        } else if (key == "open") {
            openType = static_cast<uint8_t>(reader.Number(0xFF));
            for (std::string range = reader.Word(); !range.empty(); range = reader.Word()) {
                unsigned long long begin = 0, end = 0;
                char dash = 0;
                std::istringstream parts(range);
                // "0-1024" reads as 0, a dash and 1024. An empty range, with both ends equal, is
                // accepted.
                if (!(parts >> begin >> dash >> end) || dash != '-' || begin > end) {
                    reader.Bad("\"" + range + "\" is no range of written bytes");
                }
                openRanges.emplace_back(begin, end);
            }
        } else {
            reader.Bad("\"" + key + "\" is nothing a modem keeps");
        }
    }
    memory.nv = ReadNv(folder_ / kNvFile);
    memory.nvBefore = ReadNv(folder_ / kNvBeforeFile);
    if (openType) {
        memory.open = OpenImage{*openType, {}, ReadWhole(folder_ / kOpenImageFile), {}};
        for (const auto& [begin, end] : openRanges) {
            // Keep writes the open image before the text, so after a cut between the two the
            // ranges can be older than the bytes. An end past the file is pulled back: 0-2048 over
            // 1024 bytes becomes 0-1024.
            memory.open->written.Add(begin, std::min<size_t>(end, memory.open->data.size()));
        }
    }
    return memory;
}

// The copy of each part is updated only after its write has returned, so a write that threw does
// not count as done.
void ModemMemoryFolder::Keep(const ModemMemory& memory) {
    const fs::path flash = folder_ / kFlashFolder;
    const bool first = !kept_;
    if (first) {
        std::error_code error;
        fs::create_directories(flash, error);
        if (error) {
            throw std::runtime_error("cannot create " + flash.string() + ": " + error.message());
        }
        // Set only once the folders exist, so a failure to create them leaves the next call a
        // first one.
        kept_.emplace();
    }
    // The counter spares comparing the images; once it moved, comparing the bytes picks the files
    // to write. The first call cannot rely on it, since a loaded memory's counter is 0, like that
    // of the new copy.
    if (first || memory.flashRecords != kept_->flashRecords) {
        for (const auto& [file, bytes] : memory.flashedBytes) {
            if (auto kept = kept_->flashedBytes.find(file);
                kept == kept_->flashedBytes.end() || kept->second != bytes) {
                WriteWhole(flash / file, bytes);
                kept_->flashedBytes[file] = bytes;
            }
        }
        kept_->flashRecords = memory.flashRecords;
    }
    const fs::path openFile = folder_ / kOpenImageFile;
    if (memory.open) {
        const Bytes& data = memory.open->data;
        auto& kept = kept_->open;
        // Data only grows while an image is open, so shorter data or another type means a new
        // image, and the old file must not show through behind it.
        if (!kept || kept->type != memory.open->type || kept->data.size() > data.size()) {
            WriteWhole(openFile, data);
            kept = *memory.open;
        } else if (kept->written != memory.open->written || kept->data != data) {
            // The data is at least as long as the copy here, which this form of mismatch requires.
            // With 1024 bytes kept and 2048 now, the first 1024 equal, only the second 1024 are
            // written, at offset 1024.
            const size_t from = static_cast<size_t>(
                std::mismatch(kept->data.begin(), kept->data.end(), data.begin()).first -
                kept->data.begin());
            WriteInPlace(openFile, from, std::span(data).subspan(from));
            kept = *memory.open;
        }
    }
    for (auto [store, kept, name] :
         {std::tuple{&memory.nv, &kept_->nv, kNvFile},
          std::tuple{&memory.nvBefore, &kept_->nvBefore, kNvBeforeFile}}) {
        // The first call writes even an empty store, which equals the new copy, because Load needs
        // both files.
        if (first || *store != *kept) {
            WriteWhole(folder_ / name, FormatNv(*store));
            *kept = *store;
        }
    }
    // Last, so that it never names a file not written yet.
    if (std::string text = FormatText(memory); text != keptText_) {
        WriteWhole(folder_ / kTextFile, text);
        keptText_ = std::move(text);
    }
    // Only after the text has stopped naming the open image: removed earlier, a cut in between
    // would leave a text whose file is missing, which Load calls damaged. A leftover file does no
    // harm, as Load reads it only when the text has an "open" line.
    if (!memory.open && kept_->open) {
        std::error_code ignored;  // a file already gone is what was wanted
        fs::remove(openFile, ignored);
        kept_->open.reset();
    }
}

void ModemMemoryFolder::Clear() {
    std::error_code error;
    // A folder that does not exist is no error.
    fs::remove_all(folder_, error);
    if (error) {
        throw std::runtime_error("cannot remove " + folder_.string() + ": " + error.message());
    }
}

}  // namespace varnholt::sim
