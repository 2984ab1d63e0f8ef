#include "frontend/program_start.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "frontend/line_operation_options.h"
#include "link/pacing.h"
#include "nv/dated_copy_limit.h"
#include "platform/folder_setting_notices.h"
#include "platform/host_name.h"
#include "platform/utf8_path.h"
#include "worker/replug_device.h"

namespace varnholt {

namespace {

bool ReadProgramSettings(ProgramSettings& settings, std::string& reason) {
    if (!ServiceCodeFromEnvironment(settings.serviceCode, reason)) {
        return false;
    }
    // The links take the pacing from the environment themselves; a wrong value stops here.
    Pacing pacing;
    if (!PacingFromEnvironment(pacing, reason)) {
        return false;
    }
    // The NV backup store takes the number of copies from the environment; likewise.
    int keptCopies = 0;
    if (!KeptNvCopiesFromSetting(std::getenv("VARNHOLT_NV_COPIES"), keptCopies, reason)) {
        return false;
    }
    const std::optional<uint16_t> vendorId =
        UsbVendorIdFromSetting(std::getenv("VARNHOLT_USB_VID"), reason);
    settings.vendorId = vendorId.value_or(0);
    return vendorId.has_value();
}

// The station's records beside its NV backups, also sent to the server that VARNHOLT_RECORDS_URL
// names. A server that cannot be used is told and the records stay on the station.
std::unique_ptr<RunRecords> MakeRunRecords(const SystemPlatform& system,
                                           const PortPublishing::Notice& notice) {
    RunRecordsSettings settings{.databasePath = system.nvFolder + "records.sqlite",
                                .station = HostName(),
                                .programVersion = VARNHOLT_VERSION,
                                .notice = notice,
                                .server = nullptr};
    if (const char* url = std::getenv("VARNHOLT_RECORDS_URL"); url != nullptr && *url != '\0') {
        std::string error;
        settings.server = MakeRecordServer(url, error);
        if (!settings.server) {
            notice(error + "; the records stay on the station.");
        }
    }
    return std::make_unique<RunRecords>(std::move(settings));
}

}  // namespace

// Members are built in the order the struct declares them: the clock comes before the system,
// which is made from it, and the modem source after both, because it takes both.
ProgramBasis::ProgramBasis(const ProgramOptions& options)
    : system(MakeSystemPlatform(clock)),
      layout(PlatformInstallLayout()),
      modem(clock, system, options) {}

bool ProgramBasis::Start(const PortPublishing::Notice& notice, std::string& reason) {
    if (!ReadProgramSettings(settings, reason)) {
        return false;
    }
    for (const std::string& text : FolderSettingNotices()) {
        notice(text);
    }
    if (const std::string text = SharedNvFolderNotice(system.nvFolder); !text.empty()) {
        notice(text);
    }
    records = MakeRunRecords(system, notice);
    return modem.Start(ReplugDeviceText(settings.vendorId), notice, reason);
}

void ProgramBasis::SettleRecords() {
    if (records) {
        records->Settle();
    }
}

std::unique_ptr<Application> MakeApplication(ProgramBasis& basis, SystemServices& services,
                                             FaceParts face) {
    return std::make_unique<Application>(
        basis.clock, basis.modem.TheRegistry(), basis.modem.Devices(), basis.settings.serviceCode,
        ViewServices{face.form, face.boxes, face.processExit, *basis.system.instances,
                     services.files, services.resources, services.libraries, services.localTime,
                     basis.layout, basis.system.logFolder,
                     ReplugDeviceText(basis.settings.vendorId), face.notice});
}

namespace {

std::string ReadDocument(Application& application, const std::string& documentFile,
                         const SystemPlatform& system) {
    if (documentFile.empty()) {
        return application.NewDocument(system.programFolder, system.nvFolder);
    }
    std::vector<uint8_t> bytes;
    if (std::string refused = ReadDocumentFile(documentFile, bytes); !refused.empty()) {
        return refused;
    }
    return application.Doc().Load(bytes);
}

}  // namespace

std::string OpenDocument(Application& application, const ProgramOptions& options,
                         ProgramBasis& basis, MessageBoxes& question) {
    std::string refused = ReadDocument(application, options.documentFile, basis.system);
    if (refused.empty()) {
        application.Doc().ConfigureLines(options.lines);
        refused = ApplyLineOperationOptions(options.line, application, question);
    }
    if (basis.records) {
        application.Doc().Bench().AttachRunWatcher(*basis.records);
    }
    return refused;
}

}  // namespace varnholt
