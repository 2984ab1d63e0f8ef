#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "nv/file_error.h"
#include "nv/nv_backup_file.h"
#include "platform/system_shared_file_access.h"
#include "platform/utf8_path.h"
#include "support/fixed_local_time.h"
#include "upgrade/upgrade_job.h"
#include "upgrade_action_log_view.h"
#include "upgrade_fixture.h"

namespace varnholt {

// A whole upgrade of line 0 against its simulated modem, on the test's thread.
class UpgradeJobFixture : public UpgradeFixture {
  protected:
    void SetUp() override {
        UpgradeFixture::SetUp();
        std::filesystem::create_directories(nvDirectory_);
        std::filesystem::create_directories(workingDirectory_);
        LineRecord& record = Line().Record();
        CopyField(record.nvDirectory, nvDirectory_.string());
        CopyField(record.nvBackupFilePath, NvBackupFilePath(nvDirectory_.string(), 0));
        bench_.Attach(view_, boxes_);
    }

    // Plugs the modem in as the search thread leaves it: ports open, phone text read.
    void PlugInReady(sim::ModemConfig config = {}) {
        // This overrides whatever the caller set in its config. If the probe below fails, the
        // assertion ends only this helper, not the calling test.
        config.renumberOnRestart = true;
        PlugIn(std::move(config));
        ASSERT_TRUE(ProbeModem(Line()));
    }

    void Run() { RunUpgradeJob(Line(), services_); }

    template <size_t N>
    static void CopyField(char (&field)[N], const std::string& text) {
        // Zeroing the field and copying at most N - 1 characters keeps it terminated: a char[4]
        // given "abcdef" holds "abc" and a zero.
        std::fill(field, field + N, '\0');
        text.copy(field, N - 1);
    }

    std::vector<std::filesystem::path> ActionLogFiles() {
        std::vector<std::filesystem::path> files;
        const auto folder = workingDirectory_ / "Logs";
        // directory_iterator throws on a missing folder, while a run that wrote no log has to give
        // an empty list.
        if (std::filesystem::exists(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    std::string FileText(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::vector<int> BoxIcons() {
        std::vector<int> icons;
        for (const auto& box : boxes_.ShownBoxes()) {
            icons.push_back(static_cast<int>(box.icon));
        }
        return icons;
    }

    const std::filesystem::path nvDirectory_ = temp_.Path() / "nv";
    const std::filesystem::path workingDirectory_ = temp_.Path() / "work";
    FixedLocalTime localTime_;
    ActionLogView view_{reporter_, clock_, bench_, (workingDirectory_ / "Logs").string(),
                        localTime_};
    SystemSharedFileAccess files_;
    // The system's files, until a test turns every new backup file away as a folder without
    // rights would.
    class RefusingStore : public NvBackupFileStore {
      public:
        using NvBackupFileStore::NvBackupFileStore;
        bool refuses = false;

      protected:
        void Commit(NewFile& file, const std::filesystem::path& target) override {
            if (refuses) {
                throw FileException(FileErrorCause::AccessDenied, Utf8FromPath(target));
            }
            NvBackupFileStore::Commit(file, target);
        }
    };
    RefusingStore nvFiles_{localTime_};
    NvRestoreMode mode_ = NvRestoreMode::RfAndImei;
    RecordingProcessExit exit_;
    // Another modem's NV items are never written unless a test says yes.
    bool confirmsIdentity_ = false;
    NvIdentityConfirmation confirmIdentity_ = [this](int, const std::string&) {
        return confirmsIdentity_;
    };
    UpgradeServices services_{files_,      nvFiles_, [this] { return mode_; },
                              view_.Log(), exit_,    confirmIdentity_};
};

}  // namespace varnholt
