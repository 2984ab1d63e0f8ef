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
};

SystemPlatform MakeSystemPlatform(Clock& clock);

}  // namespace varnholt
