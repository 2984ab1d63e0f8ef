/*
 * Hashes the bytes in one pass with the Windows CNG library. The digest starts as 32 zero bytes
 * and is returned so when the provider or the hash object cannot be created.
 */
#include "platform/sha256.h"

#include <windows.h>

#include <bcrypt.h>  // after windows.h, whose types it uses

namespace varnholt {

std::array<uint8_t, 32> Sha256Digest(const std::vector<uint8_t>& bytes) {
    std::array<uint8_t, 32> digest{};
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
        return digest;
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0) {
        BCryptHashData(hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(bytes.size()), 0);
        BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
        BCryptDestroyHash(hash);
    }
    // Closed last, because the hash object depends on the provider.
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return digest;
}

}  // namespace varnholt
