#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace varnholt {

// A line's persisted settings, exactly as a document file stores it: 4644 bytes, texts
// zero-terminated and zero-padded, numbers little-endian 32-bit.
struct LineRecord {
    char partitionImagePath[256];
    char primaryBootLoaderPath[256];
    char qcsblhdCfgdataImagePath[256];
    char qcsblImagePath[256];
    char oemsblhdImagePath[256];
    char oemsblImagePath[256];
    char amsshdImagePath[256];
    char amssImagePath[256];
    char imageFolder[256];
    char efsImagePath[256];
    int32_t reserved1;
    char reservedText1[256];
    char nvDirectory[256];
    char upgradeFilePath[260];
    char bootFilePath[260];
    char flashProgrammerPath[260];
    char nvBackupFilePath[260];
    int32_t diagPort;
    int32_t dataPort;
    int32_t baudRate;
    char defaultNvFile[256];
    int32_t reserved2;
    char reservedText2[256];
};

static_assert(sizeof(LineRecord) == 4644);
static_assert(offsetof(LineRecord, imageFolder) == 2048);
static_assert(offsetof(LineRecord, reserved1) == 2560);
static_assert(offsetof(LineRecord, nvDirectory) == 2820);
static_assert(offsetof(LineRecord, flashProgrammerPath) == 3596);
static_assert(offsetof(LineRecord, nvBackupFilePath) == 3856);
static_assert(offsetof(LineRecord, diagPort) == 4116);
static_assert(offsetof(LineRecord, baudRate) == 4124);
static_assert(offsetof(LineRecord, defaultNvFile) == 4128);
static_assert(offsetof(LineRecord, reservedText2) == 4388);

// Writes a text into a record field, zero-padded. False, and the field left empty, when the
// text and its terminator do not fit: a cut path would name another file.
template <size_t N>
bool SetRecordText(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    if (text.size() >= N) {
        return false;
    }
    std::memcpy(field, text.data(), text.size());
    return true;
}

// A record field as text, up to its terminator or its end.
template <size_t N>
std::string RecordText(const char (&field)[N]) {
    return std::string(field, std::find(field, field + N, '\0'));
}

}  // namespace varnholt
