#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "commands/nv_file_commands.h"
#include "imageset/extract_image.h"
#include "nv/file_bytes.h"
#include "nv/file_error.h"
#include "nv/nv_item_list.h"
#include "platform/folder_setting_notices.h"
#include "platform/memory_resource_source.h"
#include "platform/new_file.h"
#include "platform/posix/posix_registry.h"
#include "platform/posix/reg_file.h"
#include "platform/posix/usb_port_publisher.h"
#include "support/fixed_local_time.h"
#include "support/temp_folder.h"
#include "ui/line_document_file.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

// What a hostile local user or a damaged disk leaves where the program reads or writes, each
// against the piece of the program that meets it there. Every piece must answer at once, with a
// message naming what it found, and never write through what was planted.
struct HostileInput {
    const char* input;
    const char* piece;
    // Plants the input in the folder; returns the path the piece is given.
    std::function<fs::path(const fs::path& folder)> plant;
    // Runs the piece on that path; returns what it says.
    std::function<std::string(const fs::path& path)> meet;
    std::string says;
};

const std::vector<uint8_t> kVictimBytes = {'r', 'o', 'o', 't', ' ', 'o', 'n', 'l', 'y'};

fs::path Fifo(const fs::path& folder, const char* name) {
    const fs::path path = folder / name;
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
}

fs::path DeviceLink(const fs::path& folder, const char* name) {
    fs::create_symlink("/dev/zero", folder / name);
    return folder / name;
}

fs::path LinkLoop(const fs::path& folder, const char* name) {
    fs::create_symlink(folder / (std::string(name) + ".b"), folder / name);
    fs::create_symlink(folder / name, folder / (std::string(name) + ".b"));
    return folder / name;
}

// 100 MB that take no room on the disk.
fs::path Giant(const fs::path& folder, const char* name) {
    const fs::path path = folder / name;
    WriteBytes(Utf8FromPath(path), {});
    fs::resize_file(path, 100 * 1000 * 1000);
    return path;
}

// A file the user cannot lose, and a link to it at a name the program once wrote under first.
fs::path LinkAt(const fs::path& folder, const std::string& name) {
    WriteBytes(Utf8FromPath(folder / "victim"), kVictimBytes);
    fs::create_symlink(folder / "victim", folder / name);
    return folder;
}

// "<exit code>: <error stream>" of an nv command.
std::string NvShow(const fs::path& path) {
    FixedLocalTime time;
    NvBackupFileStore store(time);
    std::ostringstream out, err;
    const int code = ShowNvFile(store, Utf8FromPath(path), false, out, err);
    return std::to_string(code) + ": " + err.str();
}

std::string NvCheck(const fs::path& path) {
    FixedLocalTime time;
    NvBackupFileStore store(time);
    std::ostringstream out, err;
    const int code = CheckNvFile(store, Utf8FromPath(path), out, err);
    return std::to_string(code) + ": " + err.str();
}

std::string Document(const fs::path& path) {
    std::vector<uint8_t> bytes;
    const std::string refused = ReadDocumentFile(Utf8FromPath(path), bytes);
    return refused.empty() ? "read " + std::to_string(bytes.size()) + " bytes" : refused;
}

std::string RegistryValue(const fs::path& path) {
    PosixRegistry registry({path});
    return registry.ReadDword("SYSTEM\\CurrentControlSet\\Services\\Serial", "Count") ? "a value"
                                                                                      : "no value";
}

std::string EarlierPortNumbers(const fs::path& state) {
    UsbPortPublisher publisher(state, state / "dev", UsbPortRoles{}, 0x1234);
    return publisher.EarlierNumbersProblem();
}

// Whether the planted link's target kept its bytes, and what the written name now is.
std::string VictimAndName(const fs::path& folder, const fs::path& written) {
    const bool kept = ReadBytes(Utf8FromPath(folder / "victim")) == kVictimBytes;
    return std::string(kept ? "victim kept" : "victim overwritten") + ", " +
           (fs::is_symlink(written)        ? "a link"
            : fs::is_regular_file(written) ? "a file"
                                           : "none");
}

std::string BackupWrite(const fs::path& folder) {
    FixedLocalTime time;
    NvBackupFileStore store(time);
    const fs::path path = folder / "Channel1.nvm";
    store.Write(Utf8FromPath(path), *NewNvBackupRecords());
    return VictimAndName(folder, path);
}

// The earlier backup is kept under its dated name first.
std::string DatedCopyWrite(const fs::path& folder) {
    const fs::path path = folder / "Channel1.nvm";
    WriteBytes(Utf8FromPath(path), std::vector<uint8_t>(kNvBackupFileSize, 0));
    // The copy is named by when the earlier backup was written.
    fs::last_write_time(path, FileTimeAt(FixedLocalTime().now));
    BackupWrite(folder);
    return VictimAndName(folder, folder / "Channel1-20080927-140503.nvm");
}

std::string ImageExtraction(const fs::path& folder) {
    MemoryResourceSource resources;
    resources.Add(164, std::vector<uint8_t>(1000, 0x5A));
    const std::string failure = ExtractImage(resources, Utf8FromPath(folder), 164, "amss.mbn");
    return failure + VictimAndName(folder, folder / "amss.mbn");
}

std::string RegFileWrite(const fs::path& folder) {
    std::string reason;
    WriteRegFile(folder / "registry.reg", {{"SYSTEM", {{"Count", uint32_t{1}}}}}, reason);
    return reason + VictimAndName(folder, folder / "registry.reg");
}

std::string OldRegTemporary() {
    return "registry.reg.tmp" + std::to_string(getpid()) + "-0";
}

fs::path OpenFolder(const fs::path& folder) {
    fs::permissions(folder, fs::perms::all);
    return folder;
}

const HostileInput kInputs[] = {
    {.input = "FIFO",
     .piece = "nv show",
     .plant = [](const fs::path& f) { return Fifo(f, "Channel1.nvm"); },
     .meet = NvShow,
     .says = "2: " + std::string("@/Channel1.nvm: a FIFO, not an NV backup file\n")},
    {.input = "/dev/zero",
     .piece = "nv check",
     .plant = [](const fs::path& f) { return DeviceLink(f, "Channel1.nvm"); },
     .meet = NvCheck,
     .says = "2: @/Channel1.nvm: a device, not an NV backup file\n"},
    {.input = "folder",
     .piece = "nv show",
     .plant = [](const fs::path& f) { return f; },
     .meet = NvShow,
     .says = "2: @: a folder, not an NV backup file\n"},
    {.input = "symlink loop",
     .piece = "nv show",
     .plant = [](const fs::path& f) { return LinkLoop(f, "Channel1.nvm"); },
     .meet = NvShow,
     .says = "2: @/Channel1.nvm: a loop of symbolic links, nothing at its end\n"},
    {.input = "100 MB file",
     .piece = "nv check",
     .plant = [](const fs::path& f) { return Giant(f, "Channel1.nvm"); },
     .meet = NvCheck,
     .says = "2: @/Channel1.nvm: 100000000 bytes, not an NV backup file (those have 98328)\n"},
    {.input = "non-UTF-8 name",
     .piece = "nv show",
     .plant =
         [](const fs::path& f) {
             fs::create_directory(f / "\xff\xfe");
             const fs::path path = f / "\xff\xfe" / "Channel1.nvm";
             FixedLocalTime time;
             NvBackupFileStore(time).Write(path.string(), *NewNvBackupRecords());
             return path;
         },
     .meet = NvShow,
     .says = "0: "},
    {.input = "FIFO",
     .piece = "document",
     .plant = [](const fs::path& f) { return Fifo(f, "doc.vhd"); },
     .meet = Document,
     .says = "cannot read the document file @/doc.vhd: a FIFO, not a regular file"},
    {.input = "/dev/zero",
     .piece = "document",
     .plant = [](const fs::path& f) { return DeviceLink(f, "doc.vhd"); },
     .meet = Document,
     .says = "cannot read the document file @/doc.vhd: a device, not a regular file"},
    {.input = "folder",
     .piece = "document",
     .plant = [](const fs::path& f) { return f; },
     .meet = Document,
     .says = "cannot read the document file @: a folder, not a regular file"},
    {.input = "symlink loop",
     .piece = "document",
     .plant = [](const fs::path& f) { return LinkLoop(f, "doc.vhd"); },
     .meet = Document,
     .says = "cannot read the document file @/doc.vhd: Too many levels of symbolic links"},
    // As the format has it, the records are read and the rest is never looked at.
    {.input = "100 MB file",
     .piece = "document",
     .plant = [](const fs::path& f) { return Giant(f, "doc.vhd"); },
     .meet = Document,
     .says = "read 37152 bytes"},
    {.input = "FIFO",
     .piece = "registry.reg in the search",
     .plant = [](const fs::path& f) { return Fifo(f, "registry.reg"); },
     .meet = RegistryValue,
     .says = "no value"},
    {.input = "/dev/zero",
     .piece = "registry.reg in the search",
     .plant = [](const fs::path& f) { return DeviceLink(f, "registry.reg"); },
     .meet = RegistryValue,
     .says = "no value"},
    {.input = "100 MB file",
     .piece = "registry.reg in the search",
     .plant = [](const fs::path& f) { return Giant(f, "registry.reg"); },
     .meet = RegistryValue,
     .says = "no value"},
    {.input = "FIFO",
     .piece = "usb-ports.reg at start",
     .plant =
         [](const fs::path& f) {
             Fifo(f, "usb-ports.reg");
             return f;
         },
     .meet = EarlierPortNumbers,
     .says = "The modems' earlier port numbers are given anew: cannot read @/usb-ports.reg: a "
             "FIFO, not a regular file"},
    {.input = "/dev/zero",
     .piece = "usb-ports.reg at start",
     .plant =
         [](const fs::path& f) {
             DeviceLink(f, "usb-ports.reg");
             return f;
         },
     .meet = EarlierPortNumbers,
     .says = "The modems' earlier port numbers are given anew: cannot read @/usb-ports.reg: a "
             "device, not a regular file"},
    {.input = "link at the temporary name",
     .piece = "NV backup",
     .plant = [](const fs::path& f) { return LinkAt(f, "Channel1.nvm.tmp"); },
     .meet = BackupWrite,
     .says = "victim kept, a file"},
    {.input = "link at the temporary name",
     .piece = "dated copy",
     .plant = [](const fs::path& f) { return LinkAt(f, "Channel1-20080927-140503.nvm.tmp"); },
     .meet = DatedCopyWrite,
     .says = "victim kept, a file"},
    {.input = "link at the final name",
     .piece = "dated copy",
     .plant = [](const fs::path& f) { return LinkAt(f, "Channel1-20080927-140503.nvm"); },
     .meet =
         [](const fs::path& f) {
             // The name is taken, so the copy goes under the next one.
             DatedCopyWrite(f);
             return VictimAndName(f, f / "Channel1-20080927-140503-2.nvm");
         },
     .says = "victim kept, a file"},
    {.input = "link at the temporary name",
     .piece = "image extraction",
     .plant = [](const fs::path& f) { return LinkAt(f, "amss.mbn.partial"); },
     .meet = ImageExtraction,
     .says = "victim kept, a file"},
    {.input = "link at the temporary name",
     .piece = "registry file",
     .plant = [](const fs::path& f) { return LinkAt(f, OldRegTemporary()); },
     .meet = RegFileWrite,
     .says = "victim kept, a file"},
    {.input = "world-writable folder",
     .piece = "NV folder at start",
     .plant = OpenFolder,
     .meet = [](const fs::path& f) { return SharedNvFolderNotice(Utf8FromPath(f)); },
     .says = "The NV folder @ can be written by other users, so the modems' NV backups in it can "
             "be replaced or removed by them; take the right away with chmod go-w @"},
};

// "@" in an expected text stands for the test's folder.
std::string WithFolder(std::string text, const fs::path& folder) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, Utf8FromPath(folder));
        at += Utf8FromPath(folder).size();
    }
    return text;
}

TEST(HostileFilesTest, EachIsRefusedAtOnceWithWhatItIsAndNothingIsWrittenThroughIt) {
    for (const HostileInput& c : kInputs) {
        SCOPED_TRACE(std::string(c.input) + " against " + c.piece);
        TempFolder folder;
        const fs::path path = c.plant(folder.Path());
        EXPECT_EQ(c.meet(path), WithFolder(c.says, folder.Path()));
    }
}

TEST(HostileFilesTest, TheNvFolderOfTheUserAloneNeedsNoNotice) {
    TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::owner_all);
    EXPECT_EQ(SharedNvFolderNotice(Utf8FromPath(folder.Path())), "");
    EXPECT_EQ(SharedNvFolderNotice(Utf8FromPath(folder.Path() / "not yet")), "");
}

// What holds a modem's identity and calibration is its owner's alone, whatever the umask.
TEST(HostileFilesTest, NvBackupsAndTheirFoldersAreTheOwnersOnlyUnderAnyUmask) {
    const mode_t before = umask(0);
    TempFolder folder;
    const fs::path nv = folder.Path() / "nv";
    EXPECT_FALSE(CreateFolders(nv));
    FixedLocalTime time;
    NvBackupFileStore store(time);
    const std::string path = Utf8FromPath(nv / "Channel1.nvm");
    store.Write(path, *NewNvBackupRecords());
    store.Write(path, *NewNvBackupRecords());
    umask(before);
    for (const auto& entry : fs::directory_iterator(nv)) {
        SCOPED_TRACE(entry.path());
        EXPECT_EQ(fs::status(entry).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(nv), {}), 2);
    EXPECT_EQ(fs::status(nv).permissions(), fs::perms::owner_all);
}

// An image or the re-plug library that others could write would be code run by the modem or by
// the program.
TEST(HostileFilesTest, FilesForEveryoneAreWrittenByTheirOwnerOnlyUnderAnyUmask) {
    const mode_t before = umask(0);
    TempFolder folder;
    const std::vector<uint8_t> bytes = {1};
    const std::error_code error =
        WriteNewFile(folder.Path() / "amss.mbn", bytes, FileReaders::Everyone);
    umask(before);
    EXPECT_FALSE(error);
    EXPECT_EQ(fs::status(folder.Path() / "amss.mbn").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

}  // namespace
}  // namespace varnholt
