#pragma once

#include <memory>
#include <string>

namespace varnholt {

// A loaded dynamic library; destroying it unloads the library.
class LoadedLibrary {
  public:
    using Function = void (*)();

    virtual ~LoadedLibrary() = default;
    // The export of that name, or null; the caller casts it to the export's real type.
    virtual Function FindFunction(const std::string& name) = 0;
};

class LibraryLoader {
  public:
    virtual ~LibraryLoader() = default;
    // Null when the library cannot be loaded.
    virtual std::unique_ptr<LoadedLibrary> Load(const std::string& path) = 0;
};

}  // namespace varnholt
