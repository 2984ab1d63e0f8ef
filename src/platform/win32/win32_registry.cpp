#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/win32/wide_text.h"

namespace varnholt {
namespace {

// The raw bytes and type of one value, or nothing when the key or the value is missing.
struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

std::optional<RawValue> QueryValue(const std::string& key, const std::string& name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WideFromUtf8(key).c_str(), 0, KEY_READ, &opened) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    const std::wstring valueName = WideFromUtf8(name);
    RawValue value;
    DWORD size = 0;
    LSTATUS status =
        RegQueryValueExW(opened, valueName.c_str(), nullptr, &value.type, nullptr, &size);
    // A value that grew between the size query and the read is asked for again.
    while (status == ERROR_SUCCESS) {
        value.data.resize(size);
        status = RegQueryValueExW(opened, valueName.c_str(), nullptr, &value.type,
                                  value.data.data(), &size);
        if (status == ERROR_SUCCESS) {
            value.data.resize(size);
            break;
        }
        if (status == ERROR_MORE_DATA) {
            status = ERROR_SUCCESS;
        }
    }
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<uint32_t> Win32Registry::ReadDword(const std::string& key, const std::string& name) {
    const std::optional<RawValue> value = QueryValue(key, name);
    if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD)) {
        return std::nullopt;
    }
    DWORD number = 0;
    std::memcpy(&number, value->data.data(), sizeof number);
    return number;
}

std::optional<std::string> Win32Registry::ReadString(const std::string& key,
                                                     const std::string& name) {
    const std::optional<RawValue> value = QueryValue(key, name);
    if (!value || value->type != REG_SZ) {
        return std::nullopt;
    }
    // A stored text need not end in a zero; one that does ends there.
    std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), value->data.data(), text.size() * sizeof(wchar_t));
    text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
    return Utf8FromWide(text);
}

}  // namespace varnholt
