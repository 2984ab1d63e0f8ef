#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "nv/nv_backup_file.h"
#include "nv/nv_identity.h"

namespace varnholt {

// An NV backup file as the inspection commands see it: read through the file layer, never
// written. `problem` is the one-line reason when it cannot be taken for a backup at all.
struct InspectedNvFile {
    std::string path;
    uint64_t length = 0;
    std::unique_ptr<NvBackupRecords> records;  // when the length is right
    std::string problem;

    // Position of the record that ends the walk, or nothing when the walk runs to the last.
    std::optional<size_t> EndPosition() const;
    // The records a backup or restore walks: those in front of the end. Found by a walk of its
    // own, so a loop over them takes it once.
    size_t WalkedCount() const;
    NvIdentity Identity() const { return IdentityOfRecords(*records); }
};

InspectedNvFile InspectNvFile(NvBackupFileStore& store, const std::string& path);

// What a path given to the inspection leads to through its links. `problem` says why that cannot
// be told (a loop of symbolic links, or the system's reason); a missing target is not_found.
struct PathTarget {
    std::filesystem::file_type type = std::filesystem::file_type::none;
    std::string problem;
};
PathTarget FollowPath(const std::filesystem::path& path);

// Why records of the right length are no NV backup (the record that ends the walk has data or a
// status, as no writer leaves an end marker): "<path>: not an NV backup file: ...". Empty when
// they can be one. The inspection and the restore both go by it, so that they never disagree.
std::string NvBackupFileProblem(const std::string& path, const NvBackupRecords& records);

// Per status of the walked records: read (done), inactive, and every other status.
struct NvRecordCounts {
    size_t read = 0;
    size_t inactive = 0;
    size_t failed = 0;
};
NvRecordCounts CountRecords(const InspectedNvFile& file);

// "done", "inactive", "bad parameter", ..., "no answer", or "status N".
std::string NvStatusName(uint16_t status);
// The data bytes as hex pairs; trailing zero bytes left out unless `whole`.
std::string NvDataHex(const NvData& data, bool whole);

}  // namespace varnholt
