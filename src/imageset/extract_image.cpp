/*
 * Copies embedded resources to disk as files, reporting failures as text. ExtractImageSet calls
 * ExtractImage once per table entry and once for the companion library, and joins the reasons.
 * Each file is written beside its target in pieces, closed, and only then renamed over it.
 */
#include "imageset/extract_image.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "imageset/image_paths.h"
#include "imageset/image_set_table.h"
#include "platform/utf8_path.h"

namespace varnholt {
namespace {

constexpr size_t kPieceSize = 1 << 20;

std::string Failure(const std::string& fileName, const std::string& installFolder,
                    const std::string& reason) {
    return fileName + " could not be written to " + installFolder + ": " + reason;
}

// The stream layer keeps no reason of its own: the system's is taken as soon as a step fails.
std::string SystemReason(int error) {
    return error != 0 ? std::generic_category().message(error) : "the write failed";
}

}  // namespace

std::string ExtractImage(ResourceSource& resources, const std::string& installFolder,
                         int resourceId, const std::string& fileName) {
    const std::span<const uint8_t> bytes =
        resources.Find(resourceId).value_or(std::span<const uint8_t>());
    const std::filesystem::path target = PathFromUtf8(JoinPath(installFolder, fileName));
    std::filesystem::path partial = target;
    partial += ".partial";

    errno = 0;
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) {
        return Failure(fileName, installFolder, SystemReason(errno));
    }
    int writeError = 0;
    // In pieces, each released once written, so that the whole set is never in memory at once.
    for (size_t done = 0; done < bytes.size() && out;) {
        // A resource of 2.5 MiB goes out as 1,048,576, 1,048,576 and 524,288 bytes; an empty one
        // skips the loop and leaves a zero-length file.
        const std::span<const uint8_t> piece =
            bytes.subspan(done, std::min(kPieceSize, bytes.size() - done));
        // Cleared so that an old error is not taken for this write's, and read back before
        // ReleasePages can change it.
        errno = 0;
        out.write(reinterpret_cast<const char*>(piece.data()),
                  static_cast<std::streamsize>(piece.size()));
        writeError = errno;
        resources.ReleasePages(piece);
        done += piece.size();
    }
    // Buffered bytes may leave the stream only at close, so a full disk can first show here; after
    // a failed write this is skipped and the write's own error number is kept.
    if (out) {
        errno = 0;
        out.close();
        writeError = errno;
    }
    std::error_code error;
    if (out.fail()) {
        std::filesystem::remove(partial, error);
        return Failure(fileName, installFolder, SystemReason(writeError));
    }
    std::filesystem::rename(partial, target, error);
    if (error) {
        // Taken before the remove, which reuses the same error object.
        const std::string reason = error.message();
        std::filesystem::remove(partial, error);
        return Failure(fileName, installFolder, reason);
    }
    return "";
}

std::string ExtractImageSet(ResourceSource& resources, const InstallLayout& layout) {
    std::string failures;
    const auto extract = [&](int resourceId, const std::string& fileName) {
        const std::string failure =
            ExtractImage(resources, layout.InstallFolder(), resourceId, fileName);
        if (!failure.empty()) {
            // The newline goes in front of the second and later failures, so the text has no
            // trailing one.
            failures += (failures.empty() ? "" : "\n") + failure;
        }
    };
    for (const ImageSetEntry& entry : kFirmwareFiles) {
        extract(entry.resourceId, entry.fileName);
    }
    extract(kCompanionLibraryResourceId, layout.companionLibraryName);
    return failures;
}

}  // namespace varnholt
