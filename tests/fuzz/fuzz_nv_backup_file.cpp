// The NV backup file reader, through a real file as the restore reads it, against a plain
// reading of the records: item id at 0, data at 4, status at 132, 136 bytes a record.
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "nv/file_error.h"
#include "nv/nv_backup_file.h"
#include "nv_file_input.h"
#include "scratch_file.h"

using varnholt::fuzz::Require;

namespace varnholt {
namespace {

uint16_t Le16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

}  // namespace
}  // namespace varnholt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnholt;
    static const fuzz::ScratchFile scratch("Channel1.nvm");
    const std::vector<uint8_t> file = fuzz::NvFileFromInput(data, size);
    scratch.Write(file.data(), file.size());
    fuzz::FixedTime time;
    NvBackupFileStore store(time);
    NvBackupRecords records{};
    bool read = false;
    try {
        read = store.Read(scratch.Path().string(), records);
    } catch (const FileException&) {
        std::abort();  // a readable file of any length is no file error
    }
    Require(read == (file.size() == kNvBackupFileSize));
    if (!read) {
        return 0;
    }
    for (size_t i = 0; i < kNvRecordCount; ++i) {
        const uint8_t* at = file.data() + i * kNvRecordSize;
        Require(records[i].item == Le16(at));
        Require(std::memcmp(records[i].data.data(), at + 4, records[i].data.size()) == 0);
        Require(records[i].status == Le16(at + 132));
    }
    return 0;
}
