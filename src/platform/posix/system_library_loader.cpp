/*
 * Loads shared libraries with dlopen and finds their functions with dlsym, behind the
 * LoadedLibrary interface. The returned object owns the handle and closes it when destroyed, so
 * functions found through it must not be called after that.
 */
#include "platform/system_library_loader.h"

#include <dlfcn.h>

namespace varnholt {
namespace {

class DynamicLibrary : public LoadedLibrary {
  public:
    explicit DynamicLibrary(void* handle) : handle_(handle) {}
    ~DynamicLibrary() override { dlclose(handle_); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    Function FindFunction(const std::string& name) override {
        return reinterpret_cast<Function>(dlsym(handle_, name.c_str()));
    }

  private:
    void* handle_;
};

}  // namespace

std::unique_ptr<LoadedLibrary> SystemLibraryLoader::Load(const std::string& path) {
    // RTLD_NOW makes an unresolved symbol fail here instead of at some later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;
    return std::make_unique<DynamicLibrary>(handle);
}

}  // namespace varnholt
