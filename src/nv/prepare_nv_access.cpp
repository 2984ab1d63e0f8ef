#include "nv/prepare_nv_access.h"

#include "nv/image_version_block.h"

namespace varnholt {

namespace {
constexpr uint8_t kDownloadCheckSubsystem = 0xA3;
constexpr uint32_t kRetryWaitMs = 100;
}  // namespace

void PrepareNvAccess(NvLine& nv) {
    ImageVersionBlock block{};
    ReadImageVersionBlock(nv.line, nv.record.amssImagePath, block, nv.reporter);
    if (!nv.link.DownloadCheck(block, kDownloadCheckSubsystem)) {
        nv.clock.Sleep(kRetryWaitMs);
        nv.link.DownloadCheck(block, kDownloadCheckSubsystem);
    }
}

}  // namespace varnholt
