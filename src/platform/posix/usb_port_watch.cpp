#include "platform/posix/usb_port_watch.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock_thread.h"
#include "platform/posix/state_folder.h"

namespace varnholt {
namespace {

// How soon the thread notices that it is to end.
constexpr uint32_t kStopSliceMs = 100;

// An interface number setting: decimal 0 to 255, the default when unset.
bool InterfaceSetting(const char* name, int fallback, int& value, std::string& reason) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        value = fallback;
        return true;
    }
    // In hex, as /dev/serial/by-id shows it in -ifNN-: "02", "0a".
    char* end = nullptr;
    const long number = std::strtol(text, &end, 16);
    if (*end != '\0' || *text == '-' || *text == '+' || number < 0 || number > 0xFF) {
        reason = std::string(name) +
                 " must be a USB interface number in hex from 00 to ff, as /dev/serial/by-id "
                 "shows it in -ifNN-, not \"" +
                 text + "\"";
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

}  // namespace

bool UsbPortRolesFromSettings(UsbPortRoles& roles, std::string& reason) {
    if (!InterfaceSetting("VARNHOLT_DIAG_INTERFACE", roles.diagInterface, roles.diagInterface,
                          reason) ||
        !InterfaceSetting("VARNHOLT_AT_INTERFACE", roles.atInterface, roles.atInterface, reason)) {
        return false;
    }
    if (roles.diagInterface == roles.atInterface) {
        reason = "VARNHOLT_DIAG_INTERFACE and VARNHOLT_AT_INTERFACE name the same interface";
        return false;
    }
    return true;
}

UsbPortWatch::UsbPortWatch(Clock& clock, LinuxRoots roots, UsbPortPublisher publisher,
                           UsbDeviceIds replug, Notice notice)
    : clock_(clock),
      roots_(std::move(roots)),
      publisher_(std::move(publisher)),
      replug_(replug),
      notice_(std::move(notice)) {}

UsbPortWatch::~UsbPortWatch() {
    stopping_ = true;
    if (thread_.joinable()) {
        // The thread's rounds use publisher_, so it must have ended before the links are removed;
        // otherwise a last round could publish them again.
        thread_.join();
    }
    publisher_.Unpublish();
}

void UsbPortWatch::Start() {
    if (!publisher_.EarlierNumbersProblem().empty()) {
        notice_(publisher_.EarlierNumbersProblem());
    }
    Refresh();
    thread_ = StartClockThread(clock_, [this] {
        while (!stopping_) {
            for (uint32_t slept = 0; slept < kPeriodMs && !stopping_; slept += kStopSliceMs) {
                clock_.Sleep(kStopSliceMs);
            }
            if (!stopping_) {
                Refresh();
            }
        }
    });
}

void UsbPortWatch::Refresh() {
    const auto interfaces = FindUsbSerialInterfaces(roots_.sys, replug_.vendor);
    std::string reason;
    if (!publisher_.Publish(interfaces, reason)) {
        // Said again only when it changes, not twice a second.
        if (reason != lastFailure_) {
            notice_("Cannot publish the modem's ports: " + reason);
        }
        lastFailure_ = reason;
    } else {
        // After a good round the same failure counts as new and is told again.
        lastFailure_.clear();
    }
    for (const PortProblem& problem : CheckModemPorts(interfaces, roots_)) {
        Say(problem);
    }
    SayHeldPorts(CheckHeldPorts(interfaces, roots_));
    for (const PortProblem& problem : CheckReplugAccess(replug_.vendor, replug_.product, roots_)) {
        Say(problem);
    }
}

// Speaks once per kind for the life of the watch: a later problem of the same kind stays unsaid
// even if its text differs.
void UsbPortWatch::Say(const PortProblem& problem) {
    if (said_.insert(problem.kind).second) {
        notice_(problem.text);
    }
}

void UsbPortWatch::SayHeldPorts(const std::vector<PortProblem>& problems) {
    // Said when a port is taken, again only once it was free in between.
    std::set<std::string> held;
    for (const PortProblem& problem : problems) {
        if (heldPorts_.count(problem.port) == 0) {
            notice_(problem.text);
        }
        held.insert(problem.port);
    }
    heldPorts_ = std::move(held);
}

bool StartPortPublishing(Clock& clock, const std::string& replugDeviceText,
                         PortPublishing::Notice notice, std::unique_ptr<PortPublishing>& started,
                         std::string& reason) {
    UsbDeviceIds ids{};
    UsbPortRoles roles;
    if (!ParseDeviceText(replugDeviceText.c_str(), ids)) {
        reason = "not a USB device text: " + replugDeviceText;
        return false;
    }
    if (!UsbPortRolesFromSettings(roles, reason)) {
        return false;
    }
    const LinuxRoots roots;
    auto watch = std::make_unique<UsbPortWatch>(
        clock, roots, UsbPortPublisher(StateFolder(), roots.dev, roles, ids.vendor), ids,
        std::move(notice));
    watch->Start();
    started = std::move(watch);
    return true;
}

}  // namespace varnholt
