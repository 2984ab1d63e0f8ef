#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace varnholt {

// Who may read a file the program creates; only its owner ever writes it. A modem's data (its NV
// items, what is known of its runs) is its owner's alone.
enum class FileReaders { Everyone, OwnerOnly };

// Every file the program creates is made here. It is written under a random name beside the name
// it will have, created exclusively and never through a link, so that nothing planted at that name
// beforehand (a link, a file left by an earlier run) is opened or written through. Commit flushes
// it to the disk, renames it over the final name and flushes the folder; a NewFile dropped
// uncommitted removes its temporary file, and the final name is untouched until Commit.
class NewFile {
  public:
    NewFile(std::filesystem::path target, FileReaders readers);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Why the temporary file could not be created; empty when it was.
    std::error_code OpenError() const { return openError_; }
    std::error_code Write(std::span<const uint8_t> bytes);
    std::error_code Commit();

    const std::filesystem::path& TemporaryPath() const { return temporary_; }

  private:
    void Discard();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    intptr_t handle_ = -1;
    std::error_code openError_;
};

// The whole content of `target` in one step, through a NewFile.
std::error_code WriteNewFile(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                             FileReaders readers);

// Creates the folder, its owner's only, where its parent folder is; an error when the name is taken
// (file_exists) or the parent is missing.
std::error_code CreateFolder(const std::filesystem::path& folder);
// Creates each missing level of `folder` the same way; an existing level is left as it is.
std::error_code CreateFolders(const std::filesystem::path& folder);

// A random name beside `target` for its temporary file: "<name>.<16 hex digits>.tmp".
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target);

// Removes what a process killed while writing `target` left beside it: its temporary files, and
// "<name>.tmp" of earlier versions. Only the names are removed, never what a link there points
// to; for a file that only this process writes.
void RemoveLeftoverTemporaries(const std::filesystem::path& target);

}  // namespace varnholt
