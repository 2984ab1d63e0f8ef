#include "frontend/program_start.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "worker/replug_device.h"

namespace varnholt {

bool ReadProgramSettings(ProgramSettings& settings, std::string& reason) {
    if (!ServiceCodeFromEnvironment(settings.serviceCode, reason)) {
        return false;
    }
    const std::optional<uint16_t> vendorId =
        UsbVendorIdFromSetting(std::getenv("VARNHOLT_USB_VID"), reason);
    settings.vendorId = vendorId.value_or(0);
    return vendorId.has_value();
}

std::string OpenDocument(Application& application, const std::string& documentFile,
                         const SystemPlatform& system) {
    if (documentFile.empty()) {
        return application.NewDocument(system.programFolder, system.nvFolder)
                   ? std::string()
                   : "the program's folder is too long for the line records";
    }
    std::ifstream in(documentFile, std::ios::binary);
    if (!in) {
        return "cannot read the document file " + documentFile;
    }
    return application.Doc().Load(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace varnholt
