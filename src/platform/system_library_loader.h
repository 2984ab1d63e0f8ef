#pragma once

#include "platform/library_loader.h"

namespace varnholt {

// The operating system's loader: LoadLibrary/GetProcAddress, or dlopen/dlsym.
class SystemLibraryLoader : public LibraryLoader {
  public:
    std::unique_ptr<LoadedLibrary> Load(const std::string& path) override;
};

}  // namespace varnholt
