#pragma once

#include <cstdint>

namespace varnholt {

// The boot loader's parameter reply, as DloadGetFlashInfo hands it to the caller.
struct FlashInfo {
    uint8_t replyCode = 0;
    uint8_t version = 0;
    uint8_t minimumVersion = 0;
    uint32_t parameterWord = 0;
    uint8_t parameterByte = 0;
    uint8_t sizeCodeReceived = 0;
    uint32_t flashSize = 0;
    uint8_t typeCode = 0;
    uint8_t sizeCode = 0;
    char firstName[64] = {};
    char secondName[64] = {};
};

}  // namespace varnholt
