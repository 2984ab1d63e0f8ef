/*
 * Turns errno into a std::error_code; call it before anything else can overwrite errno.
 */
#pragma once

#include <cerrno>
#include <system_error>

namespace varnholt {

inline std::error_code LastErrno() {
    return {errno, std::generic_category()};
}

}  // namespace varnholt
