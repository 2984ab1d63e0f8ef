#pragma once

#include <cstdint>
#include <string>

#include "frontend/modem_source.h"
#include "frontend/program_options.h"
#include "link/service_code.h"
#include "platform/embedded_resource_source.h"
#include "platform/install_layout.h"
#include "platform/port_publishing.h"
#include "platform/real_clock.h"
#include "platform/system_library_loader.h"
#include "platform/system_local_time.h"
#include "platform/system_platform.h"
#include "platform/system_shared_file_access.h"
#include "records/run_records.h"
#include "ui/application.h"

namespace varnholt {

// The settings from the environment.
struct ProgramSettings {
    ServiceCode serviceCode;
    uint16_t vendorId = 0;
};

// What every face sets up before its window or terminal: the real clock, the system around it,
// the install layout, the modem to upgrade and the settings.
struct ProgramBasis {
    explicit ProgramBasis(const ProgramOptions& options);
    // Reads the settings, tells the notice of each folder setting that was ignored and starts
    // following the modem; false with the reason when a setting is wrong.
    bool Start(const PortPublishing::Notice& notice, std::string& reason);
    // Before the process ends at once: the last runs' records are written.
    void SettleRecords();

    RealClock clock;
    SystemPlatform system;
    const InstallLayout layout;
    ModemSource modem;
    ProgramSettings settings;
    // Made by Start; outlives the application, whose jobs it records.
    std::unique_ptr<RunRecords> records;
};

// What the view takes from the system beside the face's form, boxes and exit.
struct SystemServices {
    SystemLibraryLoader libraries;
    SystemLocalTime localTime;
    SystemSharedFileAccess files;
    EmbeddedResourceSource resources;
};

// The program around the face's form, message boxes and process exit.
struct FaceParts {
    Form& form;
    MessageBoxes& boxes;
    ProcessExit& processExit;
    // What the operator should know beside the window's texts, from any thread.
    std::function<void(const std::string& text)> notice{};
};
std::unique_ptr<Application> MakeApplication(ProgramBasis& basis, SystemServices& services,
                                             FaceParts face);

// The document file when one is given, else a new document; then every line the options ask for
// gets a configuration and the options' job and NV restore, the same in every face, and the runs
// of the lines are recorded. The reason when the file or an option is refused. Whether another
// modem's NV items may be restored is asked through `question`, which must not answer by itself.
// Every face calls it before the view's initial update.
std::string OpenDocument(Application& application, const ProgramOptions& options,
                         ProgramBasis& basis, MessageBoxes& question);

}  // namespace varnholt
