/*
 * Gives the machine's host name, or "unknown" when the system reports an error or an empty name.
 */
#include "platform/host_name.h"

#include <unistd.h>

#include <array>

namespace varnholt {

std::string HostName() {
    // The last byte stays zero, as gethostname is told of only 255, so the text is terminated even
    // if a long name is cut.
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') {
        return "unknown";
    }
    return name.data();
}

}  // namespace varnholt
