/*
 * Turns a setting's text into a six-digit code. The environment value passes through
 * ServiceCodeFromSetting to Parse, which holds the only format check. The caller's code is written
 * only on success and its error only on failure.
 */
#include "link/service_code.h"

#include <algorithm>
#include <cstdlib>

namespace varnholt {

std::optional<ServiceCode> ServiceCode::Parse(std::string_view text) {
    // The length is tested before the copy below, which fills exactly six array elements. Both
    // "12345" and "12 456" are refused.
    if (text.size() != 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    ServiceCode code;
    std::copy(text.begin(), text.end(), code.digits_.begin());
    return code;
}

bool ServiceCodeFromSetting(const char* value, ServiceCode& code, std::string& error) {
    if (value == nullptr) {
        code = ServiceCode();
        return true;
    }
    // Only a null pointer selects the default; an empty text is parsed and refused for its length.
    std::optional<ServiceCode> parsed = ServiceCode::Parse(value);
    if (!parsed) {
        // The refused value is not repeated: it may be the real code with a typing error.
        error = "The service programming code in VARNHOLT_SPC must be exactly six digits 0 to 9";
        return false;
    }
    code = *parsed;
    return true;
}

bool ServiceCodeFromEnvironment(ServiceCode& code, std::string& error) {
    return ServiceCodeFromSetting(std::getenv("VARNHOLT_SPC"), code, error);
}

}  // namespace varnholt
