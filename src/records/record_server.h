#pragma once

#include <memory>
#include <string>
#include <vector>

#include "records/record_store.h"
#include "records/run_record.h"

namespace varnholt {

// The server that the records of many stations go to, with the same columns. A record it has
// already (by run id) is not stored twice.
class RecordServer {
  public:
    virtual ~RecordServer() = default;
    // False with the reason when the server cannot take it now.
    virtual bool Send(const RunRecord& record, std::string& error) = 0;
    // Where the records go, never with a password.
    virtual const std::string& Name() const = 0;
};

// The server of a VARNHOLT_RECORDS_URL; nothing with the reason when the URL is refused or the
// build has no server link.
std::unique_ptr<RecordServer> MakeRecordServer(const std::string& url, std::string& error);

// Sends every finished record the server has not confirmed and marks each one sent. False with
// the reason at the first that could not be sent (the rest wait for the next time); `sent` counts
// the records sent meanwhile.
bool SyncRecords(RecordStore& store, RecordServer& server, int& sent, std::string& error);

}  // namespace varnholt
