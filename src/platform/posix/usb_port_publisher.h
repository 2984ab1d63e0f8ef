#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/reg_file.h"
#include "platform/posix/usb_serial_interfaces.h"

namespace varnholt {

// Which interface of the modem is which port. A modem that has no tty on one of the two numbers
// gets its roles by the order of its tty interfaces instead, the lower of the two numbers' role
// first: CDC ACM modems show their ports on interfaces 0 and 2, each followed by its data
// interface.
struct UsbPortRoles {
    int diagInterface = 0;
    int atInterface = 1;
};

// A tty interface that is one of the modem's two ports.
struct PairedPort {
    UsbSerialInterface interface;
    bool diag;
};
// The DIAG and AT ports among the interfaces, device by device, by the roles.
std::vector<PairedPort> PairPorts(const std::vector<UsbSerialInterface>& interfaces,
                                  const UsbPortRoles& roles);

// Publishes a real modem's tty interfaces the way its Windows drivers would, so that discovery
// finds them as it finds every modem: a <state>/ports/comN link per interface and the drivers'
// registry entries in <state>/usb-ports.reg, under the maker's own services (ORVANEusbser6k for
// DIAG, ORVANEusbmdm6k for AT). An interface keeps its COM number while the state folder lives,
// also when the modem re-enumerates under new tty names. Links that point anywhere but at a USB
// tty in the device folder belong to someone else (the simulator's pty links): they are neither
// touched nor their numbers taken.
class UsbPortPublisher {
  public:
    static constexpr int kFirstPortNumber = 40;
    static constexpr int kLastPortNumber = 255;

    UsbPortPublisher(std::filesystem::path stateFolder, std::filesystem::path devRoot,
                     UsbPortRoles roles, uint16_t vendorId);

    // Makes the links and the registry file show exactly these interfaces; false with the reason
    // when they cannot be written.
    bool Publish(const std::vector<UsbSerialInterface>& interfaces, std::string& reason);
    // Removes every link and the registry file it published.
    void Unpublish();
    // Why the numbers of an earlier run could not be read; empty when they could, or there were
    // none.
    const std::string& EarlierNumbersProblem() const { return earlierNumbersProblem_; }

  private:
    // An interface by its place: the USB device's place on the bus and the interface number.
    using Place = std::pair<std::string, int>;
    struct Port {
        Place place;
        int number;
        std::string service;
        std::string instance;  // the device instance identifier
        std::filesystem::path target;
    };

    void LoadEarlierNumbers();
    int NumberFor(const Place& place);
    bool IsOurs(const std::filesystem::path& link) const;
    void RemoveOurLinksExcept(const std::vector<Port>& kept);
    bool WriteLink(const Port& port, std::string& reason);
    bool WriteRegistry(const std::vector<Port>& ports, std::string& reason);

    const std::filesystem::path stateFolder_;
    const std::filesystem::path devRoot_;
    const UsbPortRoles roles_;
    const uint16_t vendorId_;
    std::string earlierNumbersProblem_;
    std::map<Place, int> numbers_;
    // In the order they appeared: the registry lists the most recent last, as drivers do.
    std::vector<Port> published_;
    RegistryContents written_;
};

// <state>/usb-ports.reg
std::filesystem::path UsbPortsRegistryPath(const std::filesystem::path& stateFolder);

}  // namespace varnholt
