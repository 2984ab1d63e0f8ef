/*
 * Matches a device text from left to right: one pointer is passed by reference through the steps,
 * and the first mismatch ends the chain.
 */
#include "replug/device_text.h"

#include <cctype>
#include <cstring>

namespace varnholt {
namespace {

// The word must be in capitals, because only the text is raised. A text that ends early mismatches
// at its terminator, so nothing past it is read.
bool SkipWord(const char*& text, const char* word) {
    for (; *word != '\0'; ++word, ++text) {
        if (std::toupper(static_cast<unsigned char>(*text)) != *word)
            return false;
    }
    return true;
}

bool ReadHex4(const char*& text, uint16_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i, ++text) {
        const auto c = static_cast<unsigned char>(*text);
        if (!std::isxdigit(c))
            return false;
        const int digit = std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10;
        // "05c6" goes 0, 5, 92, 1478, which is 0x05C6.
        value = static_cast<uint16_t>(value * 16 + digit);
    }
    return true;
}

}  // namespace

// A false result can leave ids partly overwritten, for example when the vendor parses and the
// product does not.
bool ParseDeviceText(const char* text, UsbDeviceIds& ids) {
    return text != nullptr && SkipWord(text, "USB\\VID_") && ReadHex4(text, ids.vendor) &&
           SkipWord(text, "&PID_") && ReadHex4(text, ids.product) && *text == '\0';
}

}  // namespace varnholt
