// The whole read of a document file given on the command line, through a real file: what the
// reader hands the loader is the file up to its eight records, and the loader takes it or leaves
// the records as they were.
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "scratch_file.h"
#include "ui/line_document_file.h"

using varnholt::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnholt;
    static const fuzz::ScratchFile scratch("lines.vhd");
    scratch.Write(data, size);
    std::vector<uint8_t> bytes;
    Require(ReadDocumentFile(scratch.Path().string(), bytes).empty());
    Require(bytes.size() == std::min(size, kDocumentFileSize));
    Require(bytes.empty() || std::memcmp(bytes.data(), data, bytes.size()) == 0);

    LineRecords before{};
    LineRecords records = before;
    if (!LoadLineRecords(bytes, records).empty()) {
        Require(StoreLineRecords(records) == StoreLineRecords(before));
        return 0;
    }
    for (const LineRecord& record : records) {
        Require(RecordText(record.nvBackupFilePath).size() < sizeof record.nvBackupFilePath);
        Require(record.diagPort >= 0 && record.diagPort <= 255);
    }
    return 0;
}
