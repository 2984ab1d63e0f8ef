#include "platform/bounded_read.h"

namespace varnholt {

std::string GroupedCount(uint64_t count) {
    std::string digits = std::to_string(count);
    for (size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

std::string FileRead::Reason(size_t maxBytes) const {
    switch (refusal) {
        case ReadRefusal::None:
            return "";
        case ReadRefusal::NotRegular:
            return kind + ", not a regular file";
        case ReadRefusal::TooLarge:
            return "larger than " + GroupedCount(maxBytes) + " bytes";
        case ReadRefusal::Unopened:
        case ReadRefusal::Unread:
            break;
    }
    return error.message();
}

}  // namespace varnholt
