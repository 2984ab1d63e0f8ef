// The document file loader: a file it takes must store back to the same bytes (as far as the file
// reached) and give texts that end inside their fields; a file it refuses changes nothing.
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "ui/line_document_file.h"

using varnholt::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnholt;
    const std::vector<uint8_t> file(data, data + size);
    LineRecords before{};
    for (LineRecord& record : before) {
        SetRecordText(record.nvDirectory, "C:\\nv");
        record.diagPort = 5;
    }
    LineRecords records = before;
    const std::string refused = LoadLineRecords(file, records);
    const std::vector<uint8_t> stored = StoreLineRecords(records);
    if (!refused.empty()) {
        Require(stored == StoreLineRecords(before));
        return 0;
    }
    const size_t reached = std::min(size, kDocumentFileSize);
    // An empty input may come as a null pointer, which memcmp must never see.
    Require(reached == 0 || std::memcmp(stored.data(), data, reached) == 0);
    for (const LineRecord& record : records) {
        Require(RecordText(record.nvBackupFilePath).size() < sizeof record.nvBackupFilePath);
        Require(RecordText(record.nvDirectory).size() < sizeof record.nvDirectory);
        Require(record.diagPort >= 0 && record.diagPort <= 255);
        Require(record.dataPort >= 0 && record.dataPort <= 255);
    }
    return 0;
}
