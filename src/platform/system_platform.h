#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/serial_device.h"
#include "platform/single_instance.h"

namespace varnholt {

// The operating system's serial ports, driver registry and single-instance token, as the
// program uses them outside tests.
struct SystemPlatform {
    std::unique_ptr<SerialDeviceFactory> serialDevices;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<SingleInstance> instances;
    // Both end with the separator. The NV folder is the program's own on Windows and the
    // per-user data folder elsewhere, where the program's folder is not writable.
    std::string programFolder;
    std::string nvFolder;
    // Where the ActionLog files go: Logs under the working directory on Windows, under the
    // per-user state folder elsewhere, where a program started from a menu or from / has no
    // working directory of its own to write to.
    std::string logFolder;
};

SystemPlatform MakeSystemPlatform(Clock& clock);

}  // namespace varnholt
