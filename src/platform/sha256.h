#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace varnholt {

// The system's SHA-256 of the bytes.
std::array<uint8_t, 32> Sha256Digest(const std::vector<uint8_t>& bytes);

}  // namespace varnholt
