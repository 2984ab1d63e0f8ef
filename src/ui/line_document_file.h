#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "worker/line_record.h"
#include "worker/line_state.h"

namespace varnholt {

using LineRecords = std::array<LineRecord, kLineCount>;

// A document file: the eight line records, line 0 first, nothing before, between or after.
constexpr size_t kDocumentFileSize = sizeof(LineRecord) * kLineCount;

std::vector<uint8_t> StoreLineRecords(const LineRecords& records);

// Lays the file over the records as far as it reaches (a longer file is read up to the eight
// records). The result is used only when every text field is terminated and every port number is
// 0 to 255; otherwise the records stay untouched and the returned text names the field and line.
// Returns the empty text on success.
std::string LoadLineRecords(const std::vector<uint8_t>& file, LineRecords& records);

// The document file's bytes, up to its eight records as the loader takes them; a longer file is
// left unread past them. Returns the empty text, or why the file cannot be read, naming it.
std::string ReadDocumentFile(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace varnholt
