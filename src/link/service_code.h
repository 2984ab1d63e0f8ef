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

// The code from a setting's value; nullptr (not set) gives the default "000000". False, with the
// reason in error, for anything but six ASCII digits.
bool ServiceCodeFromSetting(const char* value, ServiceCode& code, std::string& error);
// The same for the environment variable VARNHOLT_SPC.
bool ServiceCodeFromEnvironment(ServiceCode& code, std::string& error);

}  // namespace varnholt
