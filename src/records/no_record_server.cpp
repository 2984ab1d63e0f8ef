#include "records/record_server.h"

namespace varnholt {

std::unique_ptr<RecordServer> MakeRecordServer(const std::string&, std::string& error) {
    error = "this build sends no records to a server (only the Linux build does)";
    return nullptr;
}

}  // namespace varnholt
