/*
 * Turns the first byte of a mismatched DIAG reply into a fixed text, which Attempt stores in
 * lastError_ for the command's message to quote. A byte without a case gets the default text, so
 * the result is never null.
 */
#include "link/diag_error_text.h"

namespace varnholt {

const char* DiagErrorReplyText(uint8_t firstByte) {
    switch (firstByte) {
        case 0x13:
            return "Bad command";
        case 0x14:
            return "The Request packet has invalid or inconsistent parameters";
        case 0x15:
            return "The Request packet has an invalid length";
        case 0x18:
            return "the DMSS isn't in a particular mode";
        case 0x42:
            return "the correct SPC has not yet been entered to unlock service programming";
        case 0x47:
            return "the correct Security Password has not yet been entered to unlock the phone";
        default:
            return "unknow reason";
    }
}

}  // namespace varnholt
