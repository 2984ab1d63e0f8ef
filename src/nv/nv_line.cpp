#include "nv/nv_line.h"

#include "worker/workbench.h"

namespace varnholt {

void NvLine::ShowFileError(const FileException& error) {
    boxes.Show(FileErrorText(error.Cause(), error.FileName()), "Fel", BoxIcon::Error,
               BoxButtons::Ok);
}

std::string NvStartRefusal(LineContext& context) {
    if (context.GetPhoneState() != PhoneState::Answered) {
        return "no modem has answered on the line's DIAG port";
    }
    if (context.Record().nvDirectory[0] == '\0') {
        return "the line has no NV folder";
    }
    return "";
}

NvLine NvLineOf(LineContext& context, NvBackupFileStore& files) {
    Workbench& bench = context.Bench();
    return NvLine{context.Line(),
                  context.Link(),
                  context.Record(),
                  bench.Reporter(),
                  bench.TheClock(),
                  bench.BoxesOf(context.Line()),
                  files,
                  &context.Tally()};
}

}  // namespace varnholt
