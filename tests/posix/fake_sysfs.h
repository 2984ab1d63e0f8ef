#pragma once

#include <filesystem>
#include <string>

namespace varnholt {

// A small sysfs and /dev in a folder, laid out as the kernel lays them out: USB devices under
// devices/pci0000:00/0000:00:14.0/usb1/, ttyUSB ports below their interface and ttyACM ttys on the
// interface itself, each tty linked from class/tty and each device from bus/usb/devices.
class FakeSysfs {
  public:
    explicit FakeSysfs(std::filesystem::path root);

    std::filesystem::path Sys() const { return root_ / "sys"; }
    std::filesystem::path Dev() const { return root_ / "dev"; }

    // A USB device at `place` on the bus ("1-2"), its usbfs node numbered bus 1, device `number`.
    void AddDevice(const std::string& place, const std::string& vendor, const std::string& product,
                   int number);
    // Interface `interface` of the device, without a tty: a CDC ACM data interface.
    void AddInterface(const std::string& place, int interface);
    // A usb-serial port (ttyUSB) or a CDC ACM tty on interface `interface` of the device.
    void AddTty(const std::string& place, int interface, const std::string& tty);
    // A serial port that is no USB device at all (ttyS0).
    void AddPlatformTty(const std::string& tty);
    // The device and its ttys are gone, as after unplugging it or while it re-enumerates.
    void RemoveDevice(const std::string& place);

  private:
    std::filesystem::path DeviceFolder(const std::string& place) const;
    std::filesystem::path InterfaceFolder(const std::string& place, int interface) const;

    std::filesystem::path root_;
    int minor_ = 0;
};

}  // namespace varnholt
