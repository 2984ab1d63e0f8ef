#include "platform/sha256.h"

#include <openssl/evp.h>

namespace varnholt {

std::array<uint8_t, 32> Sha256Digest(const std::vector<uint8_t>& bytes) {
    std::array<uint8_t, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

}  // namespace varnholt
