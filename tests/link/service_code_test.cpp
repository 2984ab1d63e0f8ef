/*
 * Checks that a service code is exactly six ASCII digits, and that reading one from a setting
 * replaces the code when the text is valid or absent and leaves it alone otherwise.
 */
#include "link/service_code.h"

#include <gtest/gtest.h>

#include <string>

namespace varnholt {
namespace {

TEST(ServiceCodeTest, ParsesExactlySixAsciiDigits) {
    auto code = ServiceCode::Parse("012345");
    ASSERT_TRUE(code);
    EXPECT_EQ(std::string(code->Digits().data(), 6), "012345");
    // The last entry shows six digits, but they are not ASCII and take two bytes each in UTF-8.
    for (const char* bad : {"", "12345", "1234567", "12345a", " 12345", "12 345", "١٢٣٤٥٦"}) {
        EXPECT_FALSE(ServiceCode::Parse(bad)) << bad;
    }
}

TEST(ServiceCodeTest, SettingDefaultsToZerosAndRefusesWithoutRepeatingTheValue) {
    ServiceCode code = *ServiceCode::Parse("999999");
    std::string error;
    ASSERT_TRUE(ServiceCodeFromSetting(nullptr, code, error));
    EXPECT_EQ(std::string(code.Digits().data(), 6), "000000");

    ASSERT_TRUE(ServiceCodeFromSetting("314159", code, error));
    EXPECT_EQ(std::string(code.Digits().data(), 6), "314159");

    EXPECT_FALSE(ServiceCodeFromSetting("31415X", code, error));
    EXPECT_EQ(error,
              "The service programming code in VARNHOLT_SPC must be exactly six digits 0 to 9");
    EXPECT_EQ(std::string(code.Digits().data(), 6), "314159");  // unchanged
}

}  // namespace
}  // namespace varnholt
