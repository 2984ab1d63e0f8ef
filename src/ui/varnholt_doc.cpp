#include "ui/varnholt_doc.h"

#include <algorithm>

#include "nv/nv_backup_file.h"
#include "ui/line_document_file.h"

namespace varnholt {

namespace {

constexpr int32_t kDefaultBaudRate = 115200;

}  // namespace

CVarnholtDoc::CVarnholtDoc(Clock& clock, Registry& registry, SerialDeviceFactory& devices,
                           const ServiceCode& serviceCode)
    : bench_(clock, registry, devices, serviceCode) {
    for (int line = 0; line < kLineCount; ++line) {
        LineContext& context = Line(line);
        context.Record() = LineRecord{};
        context.Record().baudRate = kDefaultBaudRate;
        context.FlashInformation() = FlashInfo{};
        context.SetPhone(PhoneState::NoPhone, "No Phone");
        context.SetBusy(false);
        context.SetOperation(LineOperation::Upgrade);
        context.SetDiagPort(line == 0 ? 1 : 0);
    }
}

std::string CVarnholtDoc::NewDocument(const std::string& programFolder,
                                      const std::string& nvFolder) {
    std::string tooLong;
    for (int line = 0; line < kLineCount; ++line) {
        LineRecord& record = Line(line).Record();
        // A text that does not fit is noted and the loop goes on, so the remaining lines still get
        // their defaults. A later failure overwrites an earlier one: when both folders are too
        // long for every line, the NV folder is the one reported.
        if (!SetRecordText(record.flashProgrammerPath, programFolder + "armprg.bin")) {
            tooLong = "the program's folder " + programFolder;
        }
        if (!SetRecordText(record.nvDirectory, nvFolder) ||
            !SetRecordText(record.nvBackupFilePath, NvBackupFilePath(nvFolder, line))) {
            tooLong = "the NV backup folder " + nvFolder;
        }
    }
    for (int line = 0; line < kLineCount; ++line) {
        LineContext& context = Line(line);
        if (context.DiagPort() == 0) {
            context.SetPhone(PhoneState::NoDiagPort, "NULL");
        } else {
            context.SetPhone(PhoneState::NoPhone, "No Phone");
        }
    }
    return tooLong.empty() ? tooLong : tooLong + " is too long for the paths of a line record";
}

void CVarnholtDoc::ConfigureLines(int count) {
    configuredLines_ = count;
    Bench().NameLinesInBoxes(count > 1);
    for (int line = 0; line < std::min(count, kLineCount); ++line) {
        LineContext& context = Line(line);
        if (context.DiagPort() == 0) {
            context.SetDiagPort(1);
            context.SetPhone(PhoneState::NoPhone, "No Phone");
        }
    }
}

// Store and load run on the UI thread while no search thread or job runs.
LineRecords CVarnholtDoc::Records() {
    LineRecords records;
    for (int line = 0; line < kLineCount; ++line) {
        records[line] = Line(line).Record();
    }
    return records;
}

std::vector<uint8_t> CVarnholtDoc::Store() {
    return StoreLineRecords(Records());
}

std::string CVarnholtDoc::Load(const std::vector<uint8_t>& file) {
    // Starts from the current records because a short file replaces only the part it covers.
    LineRecords records = Records();
    std::string refused = LoadLineRecords(file, records);
    if (refused.empty()) {
        for (int line = 0; line < kLineCount; ++line) {
            Line(line).Record() = records[line];
        }
    }
    return refused;
}

}  // namespace varnholt
