#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "nv/nv_restore_mode.h"
#include "ui/line_document_file.h"
#include "worker/workbench.h"

namespace varnholt {

// The one document: the eight line records with their links and run-time values (held by the
// workbench's lines), and the program-wide values the jobs read.
class CVarnholtDoc {
  public:
    CVarnholtDoc(Clock& clock, Registry& registry, SerialDeviceFactory& devices,
                 const ServiceCode& serviceCode);

    Workbench& Bench() { return bench_; }
    LineContext& Line(int line) { return bench_.Line(line); }

    // The defaults of a new document: the flash programmer in the program's folder, the NV
    // backup files in the NV folder. Both folder texts end with their separator. The empty text,
    // or which folder makes a path too long for its record field.
    std::string NewDocument(const std::string& programFolder, const std::string& nvFolder);

    // Gives lines 0 to count − 1 a DIAG port (COM1, as line 0 has by default) where they have
    // none, so that their search threads run; the search finds their modems' real ports.
    void ConfigureLines(int count);
    // How many lines the program was set to run; the window's layout follows it.
    int ConfiguredLines() const { return configuredLines_; }

    std::vector<uint8_t> Store();
    // The empty text when the file was taken; otherwise why it was refused, nothing of it used.
    std::string Load(const std::vector<uint8_t>& file);

    NvRestoreMode RestoreMode() const { return nvRestoreMode_.load(); }
    void SetRestoreMode(NvRestoreMode mode) { nvRestoreMode_.store(mode); }
    bool ReplugEnabled() const { return replugEnable_ != 0; }

  private:
    LineRecords Records();

    Workbench bench_;
    std::atomic<NvRestoreMode> nvRestoreMode_{NvRestoreMode::RfAndImei};
    int32_t replugEnable_ = 1;
    int configuredLines_ = 1;
};

}  // namespace varnholt
