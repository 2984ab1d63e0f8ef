#include "nv/nv_backup_job.h"

#include "imageset/folder_operations.h"
#include "nv/nv_backup.h"
#include "nv/nv_line.h"
#include "upgrade/cut_run.h"

namespace varnholt {
namespace {

std::string CanStart(LineContext& context, NvBackupFileStore& files) {
    const LineRecord& record = context.Record();
    if (std::string refusal = NvStartRefusal(context); !refusal.empty()) {
        return refusal;
    }
    // A missing folder is the job's own failure to report.
    if (!DirectoryExists(record.nvDirectory)) {
        return "";
    }
    try {
        // Reports an unwritable file by throwing; the exception becomes the refusal text here.
        files.CheckWritable(record.nvBackupFilePath);
    } catch (const FileException& error) {
        return FileErrorText(error.Cause(), error.FileName());
    }
    return "";
}

void Run(LineContext& context, NvBackupFileStore& files) {
    NvLine nv = NvLineOf(context, files);
    uint32_t esn = 0;
    nv.link.GetEsn(esn);
    if (!DirectoryExists(nv.record.nvDirectory)) {
        nv.reporter.FinishLine(nv.line, "不能建立NV区目录，请检查备份路径设置是否正确!",
                               Outcome::Failed);
        nv.reporter.SetLineState(nv.line, LineState::Failed);
        return;
    }
    // The journal of a cut upgrade names the only good copy of a modem's items.
    if (std::string refusal = MidUpgradeBackupRefusal(context, KeyOfLineModem(context, true),
                                                      nv.record.nvBackupFilePath);
        !refusal.empty()) {
        nv.reporter.FinishLine(nv.line, refusal, Outcome::Failed);
        nv.reporter.SetLineState(nv.line, LineState::Failed);
        return;
    }
    nv.Log("NV区备份目录建立成功");
    nv.Log("现在开始备份NV区");
    std::string failure;
    if (!BackupNvItems(nv, nv.record.nvBackupFilePath, failure)) {
        nv.reporter.FinishLine(nv.line, failure, Outcome::Failed);
        return;
    }
    nv.reporter.FinishLine(nv.line, "备份NV区成功", Outcome::BackupDone);
    nv.reporter.SetLineState(nv.line, LineState::Passed);
    nv.reporter.ShowProgress(nv.line, 100);
}

}  // namespace

// Both callbacks hold the store by reference, so it must outlive the returned job.
LineJob NvBackupJob(NvBackupFileStore& files) {
    return LineJob{[&files](LineContext& context) { return CanStart(context, files); },
                   [&files](LineContext& context) { Run(context, files); }};
}

}  // namespace varnholt
