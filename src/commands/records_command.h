#pragma once

namespace varnholt {

// `varnholt records list|show|summary|sync ...`: the station's run records. argv[0] is "records".
int RunRecordsCommand(int argc, char** argv);

}  // namespace varnholt
