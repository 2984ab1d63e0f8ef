#include "records/record_server.h"
#include "records/utc_time.h"

namespace varnholt {

// A record is marked sent only after the server took it; a mark that is lost sends it again,
// which the server's run id key turns into nothing.
bool SyncRecords(RecordStore& store, RecordServer& server, int& sent, std::string& error) {
    sent = 0;
    std::vector<RunRecord> unsent;
    if (!store.Unsent(unsent, error)) {
        return false;
    }
    for (const RunRecord& record : unsent) {
        if (!server.Send(record, error) || !store.MarkSent(*record.runId, IsoUtcNow(), error)) {
            return false;
        }
        ++sent;
    }
    return true;
}

}  // namespace varnholt
