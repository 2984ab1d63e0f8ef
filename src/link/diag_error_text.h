#pragma once

#include <cstdint>

namespace varnholt {

// Why the modem answered a DIAG request with another first byte than the request's code.
const char* DiagErrorReplyText(uint8_t firstByte);

}  // namespace varnholt
