/*
 * Supplies the fixed Windows install folders, each inside the one before, and a library's name.
 */
#include "platform/install_layout.h"

namespace varnholt {

InstallLayout PlatformInstallLayout() {
    return {{"C:\\Program Files", "C:\\Program Files\\Windows Service",
             "C:\\Program Files\\Windows Service\\HOLLINnewversion"},
            "ResetUSB.dll"};
}

}  // namespace varnholt
