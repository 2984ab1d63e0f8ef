#pragma once

#include <cstdint>
#include <string>

#include "frontend/modem_source.h"
#include "frontend/program_options.h"
#include "link/service_code.h"
#include "platform/embedded_resource_source.h"
#include "platform/install_layout.h"
#include "platform/system_library_loader.h"
#include "platform/system_local_time.h"
#include "platform/system_platform.h"
#include "platform/system_shared_file_access.h"
#include "ui/application.h"

namespace varnholt {

// The settings from the environment; false with the reason when one is wrong.
struct ProgramSettings {
    ServiceCode serviceCode;
    uint16_t vendorId = 0;
};
bool ReadProgramSettings(ProgramSettings& settings, std::string& reason);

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
};
std::unique_ptr<Application> MakeApplication(Clock& clock, ModemSource& modem,
                                             const ProgramSettings& settings,
                                             SystemPlatform& system, SystemServices& services,
                                             const InstallLayout& layout, FaceParts face);

// The document file when one is given, else a new document; then every line the options ask for
// gets a configuration. The reason when the file is refused.
std::string OpenDocument(Application& application, const ProgramOptions& options,
                         const SystemPlatform& system);

}  // namespace varnholt
