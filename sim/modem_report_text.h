#pragma once

#include <string>

#include "sim/modem.h"

namespace varnholt::sim {

// A modem's report as lines of text, for scripts: its state, every flashed image with its
// comparison against the image set (and the bytes no write reached), the NV items that read
// differently and the requests it saw. The judgements are those of the verdict.
//
//   phase normal
//   firmware BD_NORDVIKDASTELV1.0.0B10 | NORDVIKDASTEL_M6246_V1.0.0B10
//   ports 7 8
//   restarts 1
//   flashed amss.mbn 5000 closed matches
//   flashed efs.mbn 2048 closed differs unwritten 1024
//   nv changed 22
//   request 1200 diag nvread 22
std::string FormatReport(const ModemReport& report);

}  // namespace varnholt::sim
