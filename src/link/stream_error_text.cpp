/*
 * Maps the code of a streaming error reply to the text that CheckStreamPayload stores as the
 * link's last error.
 */
#include "link/stream_error_text.h"

namespace varnholt {

// The result is a string literal and never null, so callers can keep the pointer or assign it to a
// string without a check.
const char* StreamErrorText(uint32_t code) {
    switch (code) {
        case 2:
            return "Invalid destination address";
        case 3:
            return "Invalid length";
        case 4:
            return "Unexpected end of packet";
        case 5:
            return "Invalid Command";
        case 7:
            return "Operation failed";
        case 8:
            return "Wrong Flash Intelligent ID";
        case 9:
            return "Bad programming voltage";
        case 10:
            return "Write-verify failed";
        case 12:
            return "Incorrect security code";
        case 13:
            return "Cannot power down phone";
        case 14:
            return "NAND flash programming not supported";
        case 15:
            return "Command out of sequence";
        case 16:
            return "Close did not succeed";
        case 17:
            return "Incompatible feature bits";
        case 18:
            return "Out of space";
        // Takes the gaps 0, 1, 6 and 11 and everything above 18. CheckStreamPayload passes 0 for a
        // reply too short to hold a code, so that case ends here too.
        default:
            return "Illegal reason";
    }
}

}  // namespace varnholt
