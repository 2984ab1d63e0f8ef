/*
 * Checks the registry reader against real values written under HKEY_LOCAL_MACHINE with the wide
 * Windows calls, so that names and texts have to survive the conversion between UTF-8 and UTF-16.
 * The fixture makes the key before the test and deletes it afterwards, which needs write access to
 * that hive.
 */
#include "platform/win32/win32_registry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32/wide_text.h"

namespace varnholt {
namespace {

// The Å makes the key path itself depend on the conversion, not only the value names.
constexpr char kKey[] = "SOFTWARE\\VarnholtTest\\Åtkomst";

// Writes a scratch key under HKLM for the reader and removes it afterwards.
class Win32RegistryTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, WideFromUtf8(kKey).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        // Still null when SetUp could not create the key; gtest calls TearDown even then.
        if (key_ != nullptr) {
            RegCloseKey(key_);
        }
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VarnholtTest");
    }

    void Set(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        ASSERT_EQ(RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
    }

    HKEY key_ = nullptr;
    Win32Registry registry_;
};

TEST_F(Win32RegistryTest, ReadsDwordsAndTextsAsWritten) {
    const DWORD count = 0x12345678;
    const wchar_t port[] = L"COM5";
    const std::wstring grön = WideFromUtf8("grön");
    // No closing null: the reader must get "ab" from the 4 stored bytes alone.
    const wchar_t unterminated[] = {L'a', L'b'};
    Set(L"Count", REG_DWORD, &count, sizeof count);
    Set(L"PortName", REG_SZ, port, sizeof port);
    Set(L"Färg", REG_SZ, grön.c_str(), static_cast<DWORD>((grön.size() + 1) * sizeof(wchar_t)));
    Set(L"Raw", REG_SZ, unterminated, sizeof unterminated);
    // The same four bytes as Count, so only the type can make ReadDword refuse them.
    Set(L"Binary", REG_BINARY, &count, sizeof count);

    EXPECT_EQ(registry_.ReadDword(kKey, "Count"), 0x12345678u);
    EXPECT_EQ(registry_.ReadString(kKey, "PortName"), "COM5");
    EXPECT_EQ(registry_.ReadString(kKey, "Färg"), "grön");
    EXPECT_EQ(registry_.ReadString(kKey, "Raw"), "ab");
    EXPECT_EQ(registry_.ReadString(kKey, "Count"), std::nullopt) << "type mismatch";
    EXPECT_EQ(registry_.ReadDword(kKey, "Binary"), std::nullopt) << "type mismatch";
    EXPECT_EQ(registry_.ReadDword(kKey, "Missing"), std::nullopt);
    EXPECT_EQ(registry_.ReadDword("SOFTWARE\\VarnholtTest\\Missing", "Count"), std::nullopt);
}

}  // namespace
}  // namespace varnholt
