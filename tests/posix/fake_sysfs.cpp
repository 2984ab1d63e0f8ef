#include "posix/fake_sysfs.h"

#include <cstdio>
#include <fstream>

namespace varnholt {
namespace {

void WriteAttribute(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

// A link as sysfs makes them: relative, from `link` to `target`.
void Link(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::filesystem::create_directories(link.parent_path());
    // The relative path is worked out from the text of both paths: a link in sys/class/tty gets a
    // target such as ../../devices/platform/serial8250/tty/ttyS0. An existing link makes
    // create_symlink throw, so the same tty cannot be added twice.
    std::filesystem::create_symlink(target.lexically_relative(link.parent_path()), link);
}

}  // namespace

FakeSysfs::FakeSysfs(std::filesystem::path root) : root_(std::move(root)) {
    std::filesystem::create_directories(Sys() / "class/tty");
    std::filesystem::create_directories(Dev());
}

std::filesystem::path FakeSysfs::DeviceFolder(const std::string& place) const {
    return Sys() / "devices/pci0000:00/0000:00:14.0/usb1" / place;
}

void FakeSysfs::AddDevice(const std::string& place, const std::string& vendor,
                          const std::string& product, int number) {
    const auto folder = DeviceFolder(place);
    WriteAttribute(folder / "idVendor", vendor);
    WriteAttribute(folder / "idProduct", product);
    WriteAttribute(folder / "busnum", "1");
    WriteAttribute(folder / "devnum", std::to_string(number));
    Link(folder, Sys() / "bus/usb/devices" / place);
    char node[16];
    std::snprintf(node, sizeof node, "001/%03d", number);
    WriteAttribute(Dev() / "bus/usb" / node, "");
}

std::filesystem::path FakeSysfs::InterfaceFolder(const std::string& place, int interface) const {
    char name[16];
    std::snprintf(name, sizeof name, ":1.%d", interface);
    return DeviceFolder(place) / (place + name);
}

void FakeSysfs::AddInterface(const std::string& place, int interface) {
    char number[8];
    std::snprintf(number, sizeof number, "%02x", interface);
    WriteAttribute(InterfaceFolder(place, interface) / "bInterfaceNumber", number);
}

void FakeSysfs::AddTty(const std::string& place, int interface, const std::string& tty) {
    AddInterface(place, interface);
    const auto interfaceFolder = InterfaceFolder(place, interface);
    const bool acm = tty.starts_with("ttyACM");
    // usb-serial puts a port device between the interface and the tty; cdc-acm does not.
    const auto device = acm ? interfaceFolder : interfaceFolder / tty;
    const auto ttyFolder = device / "tty" / tty;
    WriteAttribute(ttyFolder / "dev", (acm ? "166:" : "188:") + std::to_string(minor_++));
    Link(device, ttyFolder / "device");
    Link(ttyFolder, Sys() / "class/tty" / tty);
    WriteAttribute(Dev() / tty, "");
}

void FakeSysfs::AddPlatformTty(const std::string& tty) {
    const auto device = Sys() / "devices/platform/serial8250";
    const auto ttyFolder = device / "tty" / tty;
    WriteAttribute(ttyFolder / "dev", "4:64");
    Link(device, ttyFolder / "device");
    Link(ttyFolder, Sys() / "class/tty" / tty);
}

void FakeSysfs::RemoveDevice(const std::string& place) {
    // Throws when the device was never added. Both sides of the comparison below are canonical, so
    // a root reached through a symlink still matches.
    const auto folder = std::filesystem::canonical(DeviceFolder(place));
    for (const auto& entry : std::filesystem::directory_iterator(Sys() / "class/tty")) {
        std::error_code error;
        const auto target = std::filesystem::canonical(entry.path(), error);
        // The added slash keeps 1-2 from also matching 1-20. A link that no longer resolves is
        // removed as well.
        if (error || target.string().starts_with(folder.string() + "/")) {
            std::filesystem::remove(entry.path());
            std::filesystem::remove(Dev() / entry.path().filename());
        }
    }
    std::filesystem::remove(Sys() / "bus/usb/devices" / place);
    std::filesystem::remove_all(folder);
}

}  // namespace varnholt
