#include "nv/nv_line.h"

#include "worker/workbench.h"

namespace varnholt {

void NvLine::ShowFileError(const FileException& error) {
    boxes.Show(FileErrorText(error.Cause(), error.FileName()), "Fel", BoxIcon::Error,
               BoxButtons::Ok);
}

NvLine NvLineOf(LineContext& context, NvBackupFileStore& files) {
    Workbench& bench = context.Bench();
    return NvLine{
        context.Line(), context.Link(), context.Record(), bench.Reporter(), bench.TheClock(),
        bench.Boxes(),  files};
}

}  // namespace varnholt
