#pragma once

#include <functional>

#include "platform/install_layout.h"

namespace varnholt {

// Deletes the nine firmware files, then unloads the companion library (the caller makes sure
// that nothing calls into it any more), then deletes the library file. Missing files and failed
// deletes are ignored; the folders stay.
void RemoveImageSet(const InstallLayout& layout,
                    const std::function<void()>& unloadCompanionLibrary);

}  // namespace varnholt
