#include "platform/posix/usb_port_publisher.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/new_file.h"
#include "platform/posix/state_folder.h"

namespace varnholt {
namespace {

constexpr const char* kDiagService = "ORVANEusbser6k";
constexpr const char* kAtService = "ORVANEusbmdm6k";
constexpr std::string_view kEnumPrefix = "SYSTEM\\CurrentControlSet\\Enum\\";
constexpr std::string_view kParametersSuffix = "\\Device Parameters";

std::string ServiceEnumKey(const std::string& service) {
    return "SYSTEM\\CurrentControlSet\\Services\\" + service + "\\Enum";
}

std::string ParametersKey(const std::string& instance) {
    return std::string(kEnumPrefix) + instance + std::string(kParametersSuffix);
}

// Builds the text that ReadEarlierPort takes apart again after a restart, so the two must change
// together.
std::string InstanceOf(uint16_t vendorId, const UsbSerialInterface& interface) {
    char ids[48];
    std::snprintf(ids, sizeof ids, "USB\\VID_%04X&PID_%04X&MI_%02X\\", vendorId,
                  static_cast<unsigned>(interface.product),
                  static_cast<unsigned>(interface.interfaceNumber));
    return ids + interface.usbDevice;
}

// "USB\VID_05C6&PID_9002&MI_01\1-1.2" with "COM41" gives the place {"1-1.2", 1} and 41.
bool ReadEarlierPort(const std::string& instance, const std::string& portName,
                     std::pair<std::string, int>& place, int& number) {
    const size_t mi = instance.find("&MI_");
    const size_t placeStart = instance.rfind('\\');
    unsigned interface = 0;
    if (mi == std::string::npos || placeStart == std::string::npos || placeStart < mi ||
        std::sscanf(instance.c_str() + mi, "&MI_%2x", &interface) != 1 ||
        std::sscanf(portName.c_str(), "COM%d", &number) != 1) {
        return false;
    }
    // Both outputs may be set even when the range check below fails, so callers may use them only
    // after true.
    place = {instance.substr(placeStart + 1), static_cast<int>(interface)};
    return number >= UsbPortPublisher::kFirstPortNumber &&
           number <= UsbPortPublisher::kLastPortNumber;
}

// One device's tty interfaces, ordered by number.
void PairDevicePorts(std::vector<UsbSerialInterface> device, const UsbPortRoles& roles,
                     std::vector<PairedPort>& paired) {
    std::sort(device.begin(), device.end(),
              [](const auto& a, const auto& b) { return a.interfaceNumber < b.interfaceNumber; });
    const auto has = [&](int number) {
        return std::any_of(device.begin(), device.end(), [&](const auto& interface) {
            return interface.interfaceNumber == number;
        });
    };
    if (has(roles.diagInterface) && has(roles.atInterface)) {
        for (const UsbSerialInterface& interface : device) {
            if (interface.interfaceNumber == roles.diagInterface ||
                interface.interfaceNumber == roles.atInterface) {
                paired.push_back({interface, interface.interfaceNumber == roles.diagInterface});
            }
        }
        return;
    }
    const bool diagFirst = roles.diagInterface < roles.atInterface;
    for (size_t i = 0; i < device.size() && i < 2; ++i) {
        paired.push_back({device[i], (i == 0) == diagFirst});
    }
}

}  // namespace

std::vector<PairedPort> PairPorts(const std::vector<UsbSerialInterface>& interfaces,
                                  const UsbPortRoles& roles) {
    std::map<std::string, std::vector<UsbSerialInterface>> devices;
    for (const UsbSerialInterface& interface : interfaces) {
        devices[interface.usbDevice].push_back(interface);
    }
    std::vector<PairedPort> paired;
    for (auto& [place, device] : devices) {
        PairDevicePorts(std::move(device), roles, paired);
    }
    return paired;
}

std::filesystem::path UsbPortsRegistryPath(const std::filesystem::path& stateFolder) {
    return stateFolder / "usb-ports.reg";
}

UsbPortPublisher::UsbPortPublisher(std::filesystem::path stateFolder, std::filesystem::path devRoot,
                                   UsbPortRoles roles, uint16_t vendorId)
    : stateFolder_(std::move(stateFolder)),
      devRoot_(std::move(devRoot)),
      roles_(roles),
      vendorId_(vendorId) {
    LoadEarlierNumbers();
}

void UsbPortPublisher::LoadEarlierNumbers() {
    // Numbers that cannot be read are given anew.
    std::string unreadable;
    const RegistryContents earlier =
        ReadRegFile(UsbPortsRegistryPath(stateFolder_), unreadable).value_or(RegistryContents{});
    if (!unreadable.empty()) {
        earlierNumbersProblem_ = "The modems' earlier port numbers are given anew: " + unreadable;
    }
    for (const auto& [key, values] : earlier) {
        const auto portName = values.find("PortName");
        if (!key.starts_with(kEnumPrefix) || !key.ends_with(kParametersSuffix) ||
            portName == values.end() || !std::holds_alternative<std::string>(portName->second)) {
            continue;
        }
        const std::string instance = key.substr(
            kEnumPrefix.size(), key.size() - kEnumPrefix.size() - kParametersSuffix.size());
        Place place;
        int number = 0;
        if (ReadEarlierPort(instance, std::get<std::string>(portName->second), place, number)) {
            numbers_[place] = number;
        }
    }
}

bool UsbPortPublisher::Publish(const std::vector<UsbSerialInterface>& interfaces,
                               std::string& reason) {
    std::vector<Port> present;
    for (const auto& [interface, diag] : PairPorts(interfaces, roles_)) {
        const Place place{interface.usbDevice, interface.interfaceNumber};
        const int number = NumberFor(place);
        if (number == 0) {
            reason = "no COM number is free for " + interface.tty;
            return false;
        }
        present.push_back({place, number, diag ? kDiagService : kAtService,
                           InstanceOf(vendorId_, interface), devRoot_ / interface.tty});
    }
    // Ports seen before keep their place in the order; new ones come last.
    std::vector<Port> ordered;
    for (const Port& earlier : published_) {
        auto now = std::find_if(present.begin(), present.end(),
                                [&](const Port& port) { return port.place == earlier.place; });
        if (now != present.end()) {
            ordered.push_back(std::move(*now));
            present.erase(now);
        }
    }
    ordered.insert(ordered.end(), std::make_move_iterator(present.begin()),
                   std::make_move_iterator(present.end()));

    RemoveOurLinksExcept(ordered);
    for (const Port& port : ordered) {
        if (!WriteLink(port, reason)) {
            return false;
        }
    }
    if (!WriteRegistry(ordered, reason)) {
        return false;
    }
    published_ = std::move(ordered);
    return true;
}

// numbers_ is kept, so a later Publish can give the same places their numbers back.
void UsbPortPublisher::Unpublish() {
    RemoveOurLinksExcept({});
    std::error_code ignored;
    std::filesystem::remove(UsbPortsRegistryPath(stateFolder_), ignored);
    published_.clear();
    written_.clear();
}

// Returns the place's known number unless a foreign link now holds it, else the lowest one that no
// place has and no foreign link holds, or 0 when none is left. With 40 given to an absent modem
// and a foreign link at com41, a new place gets 42. Numbers of absent places stay reserved for
// their return.
int UsbPortPublisher::NumberFor(const Place& place) {
    auto taken = [&](int number) {
        std::error_code error;
        const auto link = PortLinkPath(stateFolder_, number);
        // symlink_status looks at the link itself, so a foreign link counts as taken even when its
        // target is gone.
        return std::filesystem::is_symlink(std::filesystem::symlink_status(link, error)) &&
               !IsOurs(link);
    };
    if (auto known = numbers_.find(place); known != numbers_.end()) {
        if (!taken(known->second)) {
            return known->second;
        }
        numbers_.erase(known);  // someone else publishes under it now
    }
    for (int number = kFirstPortNumber; number <= kLastPortNumber; ++number) {
        const bool ours = std::any_of(numbers_.begin(), numbers_.end(),
                                      [&](const auto& entry) { return entry.second == number; });
        if (!ours && !taken(number)) {
            numbers_[place] = number;
            return number;
        }
    }
    return 0;
}

// Goes by the link's target text alone, so links from an earlier run, or to a tty that has
// vanished, are still recognised. With devRoot_ as /dev, a link to /dev/pts/3 is not ours, because
// its parent is /dev/pts.
bool UsbPortPublisher::IsOurs(const std::filesystem::path& link) const {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    return !error && target.parent_path() == devRoot_ &&
           IsUsbSerialName(target.filename().string());
}

void UsbPortPublisher::RemoveOurLinksExcept(const std::vector<Port>& kept) {
    std::error_code error;
    // Number 0 only serves to name the ports folder. When that folder is missing, the iterator
    // starts at its end and the loop does nothing.
    for (const auto& entry :
         std::filesystem::directory_iterator(PortLinkPath(stateFolder_, 0).parent_path(), error)) {
        const bool keep = std::any_of(kept.begin(), kept.end(), [&](const Port& port) {
            return entry.path() == PortLinkPath(stateFolder_, port.number);
        });
        if (!keep && IsOurs(entry.path())) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

bool UsbPortPublisher::WriteLink(const Port& port, std::string& reason) {
    const std::filesystem::path link = PortLinkPath(stateFolder_, port.number);
    std::error_code error;
    if (std::filesystem::read_symlink(link, error) == port.target && !error) {
        return true;
    }
    // A new link renamed over the old one: an open in between never finds the port missing.
    std::filesystem::path fresh = link;
    fresh += ".new";
    CreateFolders(link.parent_path());
    std::filesystem::remove(fresh, error);
    std::filesystem::create_symlink(port.target, fresh, error);
    if (!error) {
        std::filesystem::rename(fresh, link, error);
    }
    if (error) {
        reason = "cannot publish " + port.target.string() + " as " + link.string() + ": " +
                 error.message();
        return false;
    }
    return true;
}

bool UsbPortPublisher::WriteRegistry(const std::vector<Port>& ports, std::string& reason) {
    const std::filesystem::path file = UsbPortsRegistryPath(stateFolder_);
    if (ports.empty()) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        written_.clear();
        return true;
    }
    RegistryContents contents;
    for (const char* service : {kDiagService, kAtService}) {
        // Entries count from 0 within each service: two DIAG ports give the values "0" and "1" and
        // a Count of 2. A service without ports gets no key.
        uint32_t count = 0;
        for (const Port& port : ports) {
            if (port.service == service) {
                contents[ServiceEnumKey(service)][std::to_string(count++)] = port.instance;
            }
        }
        if (count > 0) {
            contents[ServiceEnumKey(service)]["Count"] = count;
        }
    }
    for (const Port& port : ports) {
        contents[ParametersKey(port.instance)]["PortName"] = "COM" + std::to_string(port.number);
    }
    std::error_code error;
    // The file is also written again when it has disappeared, even though its contents would be
    // the same.
    if (contents == written_ && std::filesystem::exists(file, error)) {
        return true;
    }
    if (!WriteRegFile(file, contents, reason)) {
        return false;
    }
    written_ = std::move(contents);
    return true;
}

}  // namespace varnholt
