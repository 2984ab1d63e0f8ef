#include "imageset/extract_image.h"

#include <algorithm>
#include <system_error>

#include "imageset/image_paths.h"
#include "imageset/image_set_table.h"
#include "platform/new_file.h"
#include "platform/utf8_path.h"

namespace varnholt {
namespace {

constexpr size_t kPieceSize = 1 << 20;

std::string Failure(const std::string& fileName, const std::string& installFolder,
                    const std::string& reason) {
    return fileName + " could not be written to " + installFolder + ": " + reason;
}

}  // namespace

std::string ExtractImage(ResourceSource& resources, const std::string& installFolder,
                         int resourceId, const std::string& fileName) {
    const std::span<const uint8_t> bytes =
        resources.Find(resourceId).value_or(std::span<const uint8_t>());
    NewFile out(PathFromUtf8(JoinPath(installFolder, fileName)), FileReaders::Everyone);
    std::error_code error = out.OpenError();
    // In pieces, each released once written, so that the whole set is never in memory at once.
    for (size_t done = 0; done < bytes.size() && !error;) {
        const std::span<const uint8_t> piece =
            bytes.subspan(done, std::min(kPieceSize, bytes.size() - done));
        error = out.Write(piece);
        resources.ReleasePages(piece);
        done += piece.size();
    }
    if (!error) {
        error = out.Commit();
    }
    return error ? Failure(fileName, installFolder, error.message()) : "";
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
