#include "ui/application.h"

#include <utility>

#include "nv/nv_backup_job.h"
#include "nv/nv_restore_job.h"
#include "upgrade/cut_run.h"
#include "upgrade/repair_job.h"

namespace varnholt {

Application::Application(Clock& clock, Registry& registry, SerialDeviceFactory& devices,
                         const ServiceCode& serviceCode, ViewServices services)
    : doc_(std::make_unique<CVarnholtDoc>(clock, registry, devices, serviceCode)),
      view_(std::make_unique<CVarnholtView>(*doc_, services)),
      nvFiles_(services.localTime),
      confirmIdentity_([&boxes = services.boxes](int, const std::string& question) {
          return boxes.Show(question, "Varning", BoxIcon::Warning, BoxButtons::YesNo) ==
                 BoxAnswer::Yes;
      }),
      upgrade_{services.files,
               nvFiles_,
               [this] { return doc_->RestoreMode(); },
               view_->Log(),
               services.processExit,
               confirmIdentity_} {
    Workbench& bench = doc_->Bench();
    bench.RegisterJob(LineOperation::Upgrade, UpgradeJob(upgrade_));
    bench.SetCutRunNotice(CutRunNotice);
    bench.RegisterJob(LineOperation::Repair, RepairJob(upgrade_));
    bench.RegisterJob(LineOperation::BackupNv, NvBackupJob(nvFiles_));
    bench.RegisterJob(LineOperation::RestoreNv,
                      NvRestoreJob(
                          nvFiles_, [this] { return doc_->RestoreMode(); }, confirmIdentity_));
}

Application::~Application() {
    // Shutdown has to come first: member destruction would otherwise begin with upgrade_,
    // confirmIdentity_ and nvFiles_, which the jobs were given.
    doc_->Bench().Shutdown();
    view_.reset();
    doc_.reset();
}

std::string Application::NewDocument(const std::string& programFolder,
                                     const std::string& nvFolder) {
    return doc_->NewDocument(programFolder, nvFolder);
}

bool Application::CloseRequest(MessageBoxes& boxes) {
    if (!doc_->Bench().AnyLineBusy()) {
        return true;
    }
    const BoxAnswer answer = boxes.Show(
        "Uppgradering av modemet pågår. Avbryt ej pågående uppdateringsprocess då detta kan "
        "skada ert usb-modem. Är du säker på att du vill avbryta?",
        "Varning", BoxIcon::Error, BoxButtons::YesNo);
    if (answer != BoxAnswer::Yes) {
        return false;
    }
    // Idle lines get the request too. Nothing here waits for the jobs, so lines may still be busy
    // when this returns true.
    for (int line = 0; line < kLineCount; ++line) {
        doc_->Bench().RequestStop(line);
    }
    return true;
}

}  // namespace varnholt
