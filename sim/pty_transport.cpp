#include "sim/pty_transport.h"

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/posix/reg_file.h"
#include "platform/posix/state_folder.h"

namespace varnholt::sim {

namespace {

// What a simulator killed on this folder left published: its registry file and its port links,
// the links to pseudo-terminals (the tool's own publisher links USB ttys). Left there, they name
// ports whose pseudo-terminals now belong to others, or to this simulator under other numbers.
void RemoveStalePublication(const std::filesystem::path& stateFolder) {
    std::error_code ignored;
    std::filesystem::remove(RegistryFilePath(stateFolder), ignored);
    const std::filesystem::path ports = PortLinkPath(stateFolder, 1).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(ports, ignored)) {
        if (entry.is_symlink(ignored) && std::filesystem::read_symlink(entry.path(), ignored)
                                             .string()
                                             .starts_with("/dev/pts/")) {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

}  // namespace

PtyTransport::PtyTransport(ModemBus& bus, std::filesystem::path stateFolder, std::ostream& log)
    : bus_(bus), stateFolder_(std::move(stateFolder)), log_(log) {
    RemoveStalePublication(stateFolder_);
}

PtyTransport::~PtyTransport() {
    Unpublish();
}

void PtyTransport::Step() {
    if (const uint64_t generation = bus_.PortGeneration(); generation != followedGeneration_) {
        FollowPorts();
        WriteRegistry();
        followedGeneration_ = generation;
    }
    for (auto& [number, mirror] : mirrors_) {
        const auto fromHost = mirror.pty->ReadFromHost();
        if (!fromHost.empty()) {
            // The host's purges act on its own side of the pty; the modem sees every byte.
            bus_.Write(mirror.ref, fromHost, false);
        }
        std::vector<uint8_t> toHost(bus_.Available(mirror.ref));
        toHost.resize(bus_.Read(mirror.ref, toHost.data(), static_cast<uint32_t>(toHost.size())));
        mirror.pty->SendToHost(toHost);
    }
}

void PtyTransport::FollowPorts() {
    std::map<int, ModemBus::PortRef> present;
    for (const auto& port : bus_.PresentPorts()) {
        present.emplace(port.number, port.ref);
    }
    for (auto it = mirrors_.begin(); it != mirrors_.end();) {
        auto now = present.find(it->first);
        if (now == present.end() || now->second.epoch != it->second.ref.epoch ||
            now->second.modem != it->second.ref.modem) {
            bus_.Close(it->second.ref);
            log_ << "COM" << it->first << " gone" << std::endl;
            it = mirrors_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [number, ref] : present) {
        if (mirrors_.contains(number)) {
            continue;
        }
        auto opened = bus_.Open(number);
        if (!opened) {
            continue;
        }
        auto pty = std::make_unique<PtyPort>(PortLinkPath(stateFolder_, number), number);
        log_ << "COM" << number << " (" << (ref.role == PortRole::Diag ? "DIAG" : "AT")
             << ", modem " << ref.modem + 1 << ") listening at " << pty->SlavePath() << std::endl;
        mirrors_.emplace(number, Mirror{*opened, std::move(pty)});
    }
}

void PtyTransport::Wait(const sigset_t& mask) {
    std::vector<pollfd> descriptors;
    for (const auto& [number, mirror] : mirrors_) {
        const short events = mirror.pty->HasQueued() ? POLLIN | POLLOUT : POLLIN;
        descriptors.push_back({mirror.pty->MasterDescriptor(), events, 0});
    }
    timespec timeout{};
    std::optional<uint64_t> due = bus_.TimeToNextEvent();
    // Reading the clock for that may itself have brought a restarted modem back, or taken it away,
    // after Step last looked: nothing would then be due, no port would wake us, and we would sleep
    // through the ports' return for good.
    if (bus_.PortGeneration() != followedGeneration_) {
        due = 0;
    }
    if (due) {
        timeout.tv_sec = static_cast<time_t>(*due / 1000);
        timeout.tv_nsec = static_cast<long>(*due % 1000) * 1'000'000;
    }
    if (ppoll(descriptors.data(), descriptors.size(), due ? &timeout : nullptr, &mask) < 0 &&
        errno != EINTR) {
        throw std::runtime_error(std::string("cannot wait for the ports: ") + std::strerror(errno));
    }
}

void PtyTransport::WriteRegistry() {
    RegistryContents contents;
    for (const RegistryEntry& entry : bus_.RegistryEntries()) {
        contents[entry.key][entry.name] = entry.value;
    }
    std::string reason;
    if (!WriteRegFile(RegistryFilePath(stateFolder_), contents, reason)) {
        throw std::runtime_error("cannot write the registry file: " + reason);
    }
}

void PtyTransport::Unpublish() {
    for (auto& [number, mirror] : mirrors_) {
        bus_.Close(mirror.ref);
    }
    mirrors_.clear();
    std::error_code ignored;
    std::filesystem::remove(RegistryFilePath(stateFolder_), ignored);
    followedGeneration_.reset();
}

}  // namespace varnholt::sim
