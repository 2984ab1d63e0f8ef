/*
 * Keeps generated test images away from modems that are not simulated. The flash programmer's
 * first bytes tell whether the set is generated, and only then are the line's ports looked up in
 * the registry.
 */
#include "imageset/generated_image_set.h"

#include <fstream>

#include "platform/utf8_path.h"
#include "worker/line_context.h"
#include "worker/line_record.h"
#include "worker/message_boxes.h"
#include "worker/modem_ports.h"
#include "worker/workbench.h"

namespace varnholt {

bool IsGeneratedFlashProgrammer(const std::string& path) {
    std::ifstream file(PathFromUtf8(path), std::ios::binary);
    std::string start(kGeneratedProgrammerMark.size(), '\0');
    // A file shorter than the mark's 8 bytes fails the read and so counts as unmarked.
    return file.read(start.data(), static_cast<std::streamsize>(start.size())) &&
           start == kGeneratedProgrammerMark;
}

std::string GeneratedImageSetRefusal(LineContext& context) {
    if (!IsGeneratedFlashProgrammer(RecordText(context.Record().flashProgrammerPath))) {
        return {};
    }
    for (const int port : {context.DiagPort(), context.DataPort()}) {
        // Port 0 is passed over. With a simulated DIAG port 5 and a data port 6 that is not
        // simulated, the refusal names COM6.
        if (port != 0 && !IsSimulatedModemPort(context.Bench().TheRegistry(), port)) {
            return "This program carries the generated image set, which is test data and not "
                   "firmware: it upgrades only the simulated modem, and the modem on COM" +
                   std::to_string(port) + " is not the simulated one. Nothing was sent to it.";
        }
    }
    return {};
}

void ShowGeneratedImageSetRefusal(MessageBoxes& boxes) {
    // The box has fixed text; the port number appears only in the returned refusal.
    boxes.Show(
        "Det här programmet har bara testdata i stället för modemets programvara och "
        "uppdaterar bara det simulerade modemet. Inget har skickats till modemet.",
        "Fel", BoxIcon::Error, BoxButtons::Ok);
}

}  // namespace varnholt
