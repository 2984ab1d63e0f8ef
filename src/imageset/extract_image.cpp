#include "imageset/extract_image.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "imageset/image_paths.h"
#include "imageset/image_set_table.h"
#include "platform/utf8_path.h"

namespace varnholt {
namespace {

constexpr size_t kPieceSize = 1 << 20;

}  // namespace

bool ExtractImage(ResourceSource& resources, const std::string& installFolder, int resourceId,
                  const std::string& fileName) {
    const std::span<const uint8_t> bytes =
        resources.Find(resourceId).value_or(std::span<const uint8_t>());
    const std::filesystem::path target = PathFromUtf8(JoinPath(installFolder, fileName));
    std::filesystem::path partial = target;
    partial += ".partial";

    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    // In pieces, each released once written, so that the whole set is never in memory at once.
    for (size_t done = 0; done < bytes.size() && out;) {
        const std::span<const uint8_t> piece =
            bytes.subspan(done, std::min(kPieceSize, bytes.size() - done));
        out.write(reinterpret_cast<const char*>(piece.data()),
                  static_cast<std::streamsize>(piece.size()));
        resources.ReleasePages(piece);
        done += piece.size();
    }
    out.close();
    std::error_code error;
    if (out.fail()) {
        std::filesystem::remove(partial, error);
        return false;
    }
    std::filesystem::rename(partial, target, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

void ExtractImageSet(ResourceSource& resources, const InstallLayout& layout) {
    for (const ImageSetEntry& entry : kFirmwareFiles) {
        ExtractImage(resources, layout.InstallFolder(), entry.resourceId, entry.fileName);
    }
    ExtractImage(resources, layout.InstallFolder(), kCompanionLibraryResourceId,
                 layout.companionLibraryName);
}

}  // namespace varnholt
