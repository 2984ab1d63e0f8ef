/*
 * Loads a library from a UTF-8 path and hands it out as an object that owns the module. Destroying
 * that object releases the library, so functions found through it must not be called afterwards.
 */
#include "platform/system_library_loader.h"

#include <windows.h>

namespace varnholt {
namespace {

std::wstring Utf16(const std::string& utf8) {
    // This call only measures. The size is passed explicitly, so no terminating zero is counted in
    // the result.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

class ModuleLibrary : public LoadedLibrary {
  public:
    explicit ModuleLibrary(HMODULE module) : module_(module) {}
    ~ModuleLibrary() override { FreeLibrary(module_); }
    // A copy would release the same module reference twice.
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    Function FindFunction(const std::string& name) override {
        return reinterpret_cast<Function>(GetProcAddress(module_, name.c_str()));
    }

  private:
    HMODULE module_;
};

}  // namespace

std::unique_ptr<LoadedLibrary> SystemLibraryLoader::Load(const std::string& path) {
    HMODULE module = LoadLibraryW(Utf16(path).c_str());
    if (module == nullptr)
        return nullptr;
    return std::make_unique<ModuleLibrary>(module);
}

}  // namespace varnholt
