#pragma once

#include <memory>
#include <string>

#include "nv/nv_backup_file.h"
#include "ui/varnholt_doc.h"
#include "ui/varnholt_view.h"
#include "upgrade/upgrade_job.h"

namespace varnholt {

// The program as a whole: its one document and one view, how a close request is answered, and
// the order in which they go away.
class Application {
  public:
    Application(Clock& clock, Registry& registry, SerialDeviceFactory& devices,
                const ServiceCode& serviceCode, ViewServices services);
    // Running jobs and search threads end before the view and the links they use.
    ~Application();

    CVarnholtDoc& Doc() { return *doc_; }
    CVarnholtView& View() { return *view_; }

    // The new-document defaults; the empty text, or which folder is too long for its record.
    std::string NewDocument(const std::string& programFolder, const std::string& nvFolder);
    // Whether the window may close: while a line is busy the operator is asked first, and after
    // Yes every running job is asked to stop.
    bool CloseRequest(MessageBoxes& boxes);
    // Replaces the question whether another modem's NV items may be restored (by default a
    // message box), before any job starts.
    void SetIdentityConfirmation(NvIdentityConfirmation confirm) {
        confirmIdentity_ = std::move(confirm);
    }

  private:
    std::unique_ptr<CVarnholtDoc> doc_;
    std::unique_ptr<CVarnholtView> view_;
    NvBackupFileStore nvFiles_;
    NvIdentityConfirmation confirmIdentity_;
    UpgradeServices upgrade_;
};

}  // namespace varnholt
