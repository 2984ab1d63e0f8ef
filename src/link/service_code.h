#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace varnholt {

// The six-digit service programming code. A setting (VARNHOLT_SPC); never logged or shown.
class ServiceCode {
public:
    ServiceCode() : digits_{'0', '0', '0', '0', '0', '0'} {}
    // Nothing unless the text is exactly six ASCII decimal digits.
    static std::optional<ServiceCode> Parse(std::string_view text);
    const std::array<char, 6>& Digits() const { return digits_; }

private:
    std::array<char, 6> digits_;
};

}  // namespace varnholt
