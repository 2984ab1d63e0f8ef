#pragma once

namespace varnholt {

// Reasons the engine gives for a failed exchange; command texts wrap them.
inline constexpr const char* kCannotSendText = "Port Cannot Send desired data to the Phone";
inline constexpr const char* kCannotReceiveText = "Port Cannot Receive Desired Data from the Phone";
inline constexpr const char* kTooLargeText = "The Received Data from the Phone is Too Large";
inline constexpr const char* kNoEndFlagText = "the Received Data is Wrong without End Flag(0x7e)";
inline constexpr const char* kNoPayloadText = "the Received Data is Wrong without Payload";
inline constexpr const char* kWrongCrcText = "the Received Data is Wrong with Wrong CRC Checksum";
// The streaming write words a damaged reply differently.
inline constexpr const char* kStreamCrcText = "the Received Data is Wrong with CRC Checksum";

}  // namespace varnholt
