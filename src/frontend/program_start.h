#pragma once

#include <cstdint>
#include <string>

#include "link/service_code.h"
#include "platform/system_platform.h"
#include "ui/application.h"

namespace varnholt {

// What both faces of the program take from the command line.
struct ProgramOptions {
    bool simulate = false;
    bool yes = false;
    bool terminal = false;
    std::string documentFile;
};

// The settings from the environment; false with the reason when one is wrong.
struct ProgramSettings {
    ServiceCode serviceCode;
    uint16_t vendorId = 0;
};
bool ReadProgramSettings(ProgramSettings& settings, std::string& reason);

// The document file when one is given, else a new document; the reason when it is refused.
std::string OpenDocument(Application& application, const std::string& documentFile,
                         const SystemPlatform& system);

}  // namespace varnholt
