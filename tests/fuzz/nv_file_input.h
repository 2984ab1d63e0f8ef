#pragma once

#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "nv/nv_backup_file.h"
#include "nv/nv_item_list.h"

namespace varnholt::fuzz {

// The dated copies' time, the same in every run.
class FixedTime : public LocalTimeSource {
  public:
    LocalTime Now() override { return {2008, 12, 27, 14, 5, 3}; }
    LocalTime At(std::chrono::system_clock::time_point) override { return Now(); }
};

// A fuzzer's bytes as the content of an NV backup file. Random bytes almost never have a backup's
// length, so when the first byte is odd the rest are edits to a whole backup of the item list:
// pieces of [record, 2 bytes][offset in it][value], each setting one byte of that record.
inline std::vector<uint8_t> NvFileFromInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    if ((input.Byte() & 1) == 0) {
        return input.Rest();
    }
    std::vector<uint8_t> file = EncodeNvBackupRecords(*NewNvBackupRecords());
    while (input.Left() > 0) {
        const size_t record = (input.Byte() | input.Byte() << 8) % kNvRecordCount;
        const size_t offset = input.Byte() % kNvRecordSize;
        file[record * kNvRecordSize + offset] = input.Byte();
    }
    return file;
}

}  // namespace varnholt::fuzz
