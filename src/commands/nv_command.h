#pragma once

namespace varnholt {

// `varnholt nv show|diff|check|list ...`: looks into NV backup files without a modem. argv[0]
// is "nv".
int RunNvCommand(int argc, char** argv);

}  // namespace varnholt
