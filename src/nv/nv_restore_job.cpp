#include "nv/nv_restore_job.h"

#include <utility>

#include "nv/nv_line.h"
#include "nv/nv_restore.h"
#include "upgrade/cut_run.h"
#include "worker/workbench.h"

namespace varnholt {
namespace {

std::string CanStart(LineContext& context) {
    return NvStartRefusal(context);
}

void Fail(NvLine& nv, const char* text) {
    nv.reporter.FinishLine(nv.line, text, Outcome::Failed);
    nv.reporter.SetLineState(nv.line, LineState::Failed);
}

void Run(LineContext& context, NvBackupFileStore& files, NvRestoreMode mode,
         const NvIdentityConfirmation& confirm) {
    NvLine nv = NvLineOf(context, files);
    switch (mode) {
        case NvRestoreMode::RfOnly:
        case NvRestoreMode::RfAndImei:
            nv.Log("重载NV区参数");
            if (!GuardNvIdentity(nv, nv.record.nvBackupFilePath, confirm) ||
                !RestoreNvItems(nv, nv.record.nvBackupFilePath, mode)) {
                return Fail(nv, "重载NV区参数失败");
            }
            CloseRestoredCutRun(context, nv.record.nvBackupFilePath);
            break;
        case NvRestoreMode::DefaultFile: {
            nv.Log("装载缺省NV区");
            // One default file serves every line; line 0's record holds it.
            const std::string path = RecordText(context.Bench().Line(0).Record().defaultNvFile);
            LogNvFileIdentity(nv, path);
            if (!RestoreNvItems(nv, path, mode)) {
                return Fail(nv, "装载缺省NV区失败");
            }
            break;
        }
        case NvRestoreMode::NoBackup:
            break;
    }
    nv.reporter.FinishLine(nv.line, "恢复NV区成功", Outcome::RestoreDone);
    nv.reporter.SetLineState(nv.line, LineState::Passed);
}

}  // namespace

LineJob NvRestoreJob(NvBackupFileStore& files, std::function<NvRestoreMode()> mode,
                     const NvIdentityConfirmation& confirm) {
    return LineJob{CanStart, [&files, mode = std::move(mode), &confirm](LineContext& context) {
                       Run(context, files, mode(), confirm);
                   }};
}

}  // namespace varnholt
